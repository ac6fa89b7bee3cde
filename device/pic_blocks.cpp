/*
 * Writes program memory a whole latch block at a time and checks it in a separate pass.
 * program_blocks walks upward through the blocks and queues the words it changes in
 * p.pic.unchecked. check_program_blocks empties that queue, reads the words back and sends the
 * wrong ones through program_blocks again, which queues them anew. The check has to follow the
 * writes, since program_blocks reads a word only before loading it and its return value says
 * nothing about words that failed to take.
 */
#include "device/pic_blocks.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "device/pic_commands.h"
#include "device/pic_cycle.h"
#include "device/pic_driver.h"
#include "device/pic_frames.h"
#include "host/progress.h"

namespace {

using namespace pic_cmd;

// As for single cells: a block still wrong after this many writes is reported.
constexpr int block_attempts = 3;

const PicFacts& facts(const Programmer& p) { return p.chip_p->pic; }


void report_difference(std::uint32_t address, std::uint16_t want, std::uint16_t have)
{
    host::progress_pause();
    std::fprintf(stderr, "cell 0x%04x: want 0x%04x, reads 0x%04x\n", static_cast<unsigned>(address), want, have);
}

// A part that writes words by clearing bits cannot give a word back a 1: the
// chip must be erased first. Said once a run; the cell counts as failed.
bool needs_erase(Programmer& p, std::uint32_t address, std::uint16_t have, std::uint16_t want)
{
    // A write can work only if want has no 1 where have holds a 0: 0x00F0 over 0x00F1 passes,
    // 0x00F1 over 0x00F0 is refused.
    if (!clears_bits_only(facts(p).word_write) || (have & want) == want)
        return false;
    host::progress_pause();
    std::fprintf(stderr, "cell 0x%04x holds 0x%04x: 0x%04x needs bits only an erase sets; not written%s\n",
                 static_cast<unsigned>(address), have, want,
                 p.pic.erase_asked ? "" : " (cobrin -z erases the whole chip first)");
    // Later cells still get their own line, but without the hint about -z.
    p.pic.erase_asked = true;
    return true;
}

}  // namespace

int program_blocks(Programmer& p, std::uint16_t addr, int count, const std::uint16_t* buf)
{
    const unsigned n = facts(p).latches;
    // The mask rounds down to a block start, which needs n to be a power of two. With n = 4, addr
    // 0x12 and count 3, the walk runs from 0x10 up to, not including, 0x18, and only 0x12 to 0x14
    // are named.
    const unsigned first = addr & ~(n - 1);
    const unsigned end = std::min<unsigned>((addr + count + n - 1) & ~(n - 1), p.chip_p->prog_size);
    jumpTo(p, static_cast<std::uint16_t>(first));
    int differs = 0;
    int changed = 0;
    // After the erase before the file every word reads erased: none is read
    // first, and the blocks take the fastest cycle.
    const bool erased = p.pic.cells_erased;
    for (unsigned a = first; a < end && !p.failed(); ++a) {
        const bool named = a >= addr && a < addr + static_cast<unsigned>(count);
        const auto have = erased ? facts(p).word_bits
                                 : static_cast<std::uint16_t>(genericRead(p, read_program) & facts(p).word_bits);
        const auto want = named ? static_cast<std::uint16_t>(buf[a - addr] & facts(p).word_bits) : have;
        p.read_w += erased ? 0 : 1;
        if (p.comparing_only()) {
            if (named && have != want) {
                report_difference(a, want, have);
                p.failed_cells.push_back({a, want, have});
                ++differs;
            }
        } else if (named && needs_erase(p, a, have, want)) {
            p.failed_cells.push_back({a, want, have});
            ++differs;
            // Loading the cell's own value leaves it as it was, while the rest of its block can
            // still be written.
            genericWrite(p, load_program, have);
        } else {
            genericWrite(p, load_program, want);
            if (named && (have != want || (p.verify & verify_force))) {
                ++changed;
                p.pic.unchecked.push_back({static_cast<std::uint16_t>(a), want});
            }
            // The cycle goes out before next_address moves the counter off the block's last word.
            // A block without a changed word gets no cycle.
            if ((a & (n - 1)) == n - 1 && changed) {
                program_cycle(p, erased ? CycleOf::erased_word : CycleOf::word, changed);  // each changed word counts
                changed = 0;
            }
        }
        if (named)
            host::progress_advance();
        next_address(p);
    }
    return differs;
}

int check_program_blocks(Programmer& p)
{
    for (int attempt = 1; !p.pic.unchecked.empty() && !p.failed(); ++attempt) {
        // The queue is emptied first because program_blocks, called below, appends to the same
        // one.
        std::vector<ProgrammedWord> words = std::move(p.pic.unchecked);
        p.pic.unchecked.clear();
        // jumpTo must reset the chip to reach a lower address, so ascending order keeps the check
        // to one pass.
        std::sort(words.begin(), words.end(),
                  [](const ProgrammedWord& a, const ProgrammedWord& b) { return a.address < b.address; });
        restart(p);
        std::vector<ProgrammedWord> wrong;
        std::vector<std::uint16_t> read;
        for (const ProgrammedWord& w : words) {
            jumpTo(p, w.address);
            std::uint16_t got = genericRead(p, read_program);
            if (got != w.want) {
                wrong.push_back(w);
                read.push_back(got);
            }
        }
        // A wire error returns 0 as well, so a caller has to look at p.failed() to tell the two
        // apart.
        if (p.failed() || wrong.empty())
            return 0;
        p.errors += static_cast<int>(wrong.size());
        // The first write came before this loop, so three attempts mean three writes in all: the
        // original and two repeats.
        if (attempt == block_attempts) {
            host::progress_pause();
            for (std::size_t i = 0; i < wrong.size(); ++i) {
                std::fprintf(stderr, "cell 0x%04x: wanted 0x%04x after %d attempts; going on\n", wrong[i].address,
                             wrong[i].want, block_attempts);
                p.failed_cells.push_back({wrong[i].address, wrong[i].want, read[i]});
            }
            return static_cast<int>(wrong.size());
        }
        // A word that did not take is no longer erased: its block is read first.
        const bool erased = std::exchange(p.pic.cells_erased, false);
        restart(p);
        // Each wrong word gets its own call, so two in one block write that block twice, the first
        // time with the other word loaded as the chip holds it.
        for (const ProgrammedWord& w : wrong)
            program_blocks(p, w.address, 1, &w.want);
        p.pic.cells_erased = erased;
    }
    return 0;
}
