#include "device/pic_driver.h"

#include <cstdio>
#include <optional>
#include <vector>

#include "device/chip_table.h"
#include "device/connection.h"
#include "device/pic_blocks.h"
#include "device/pic_calibration.h"
#include "device/pic_commands.h"
#include "device/pic_cycle.h"
#include "device/pic_frames.h"
#include "host/backend.h"
#include "host/delay.h"
#include "host/function_ref.h"
#include "host/progress.h"

namespace {

// The commands the cell loops and the erase sequence send.
using namespace pic_cmd;

// A cell that still reads wrong after this many passes is reported and skipped.
constexpr int cell_attempts = 3;

const PicFacts& facts(const Programmer& p) { return p.chip_p->pic; }

void progress(const Programmer& p, char mark)
{
    if (p.verbose()) {
        std::fputc(mark, stderr);
        std::fflush(stderr);
    }
}

// What tells the program-memory and data-EEPROM cell loops apart.
struct CellArea {
    const char* header;
    int read_command;
    int load_command;
    std::uint16_t compared;  // the bits a cell holds
    bool data;
};

CellArea program_area(const Programmer& p)
{
    return {"%2d words at offset %04x [", read_program, load_program, facts(p).word_bits, false};
}

constexpr CellArea data_area{"%d words at data offset 0x%04x [", read_data, load_data, 0xFF, true};

// A compare-only run names each cell that differs; it counts as a failed cell.
void report_difference(std::uint16_t address, std::uint16_t want, std::uint16_t have)
{
    host::progress_pause();
    std::fprintf(stderr, "cell 0x%04x: want 0x%04x, reads 0x%04x\n", address, want, have);
}

enum class Cell { holds, differs, reads_wrong };

// The next cell's read, sent before this one's read-back is looked at.
using ReadAhead = std::optional<PendingWord>;

// What an erased cell of the area reads.
std::uint16_t erased_value(const CellArea& area) { return static_cast<std::uint16_t>(0x3FFF & area.compared); }

CycleOf cycle_for(const CellArea& area, bool erased)
{
    if (erased)
        return area.data ? CycleOf::erased_data_byte : CycleOf::erased_word;
    return area.data ? CycleOf::data_byte : CycleOf::word;
}

// One cell at picPC: read, program when it differs (or when forced), read again.
// A compare-only run only reads it: it holds `want`, or differs. `ahead` is the
// cell's read when it was sent already; `send_ahead`, when given, goes out with
// the read-back, before it is looked at. A cell the erase before the file has
// just cleared (`erased`) is not read first, and takes the fastest cycle.
Cell program_cell(Programmer& p, const CellArea& area, std::uint16_t want, std::uint16_t& have, ReadAhead& ahead,
                  host::FunctionRef<void()> send_ahead, bool erased)
{
    char mark = ' ';
    if (erased)
        have = erased_value(area);
    else
        have = static_cast<std::uint16_t>((ahead ? word_of(p, *ahead) : genericRead(p, area.read_command)) &
                                          area.compared);
    ahead.reset();
    if (p.failed())
        return Cell::holds;  // the caller stops
    p.read_w += erased ? 0 : 1;
    if (p.comparing_only()) {
        if (have == want)
            return Cell::holds;
        report_difference(static_cast<std::uint16_t>(p.pic.picPC), want, have);
        p.failed_cells.push_back({static_cast<std::uint32_t>(p.pic.picPC), want, have});
        return Cell::differs;
    }
    if (have != want || (p.verify & verify_force)) {
        if (area.data && p.verbose())
            std::fprintf(stderr, "0x%04x: want 0x%02x have 0x%02x\n", p.pic.picPC, want, have);
        genericWrite(p, area.load_command, want);
        program_cycle(p, cycle_for(area, erased), 1, {area.load_command, want});
        if (p.failed())
            return Cell::holds;
        mark = '.';
    }
    progress(p, mark);
    PendingWord check = genericReadLater(p, area.read_command);
    if (send_ahead)
        send_ahead();
    have = static_cast<std::uint16_t>(word_of(p, check) & area.compared);
    if (p.failed())
        return Cell::holds;
    return have == want ? Cell::holds : Cell::reads_wrong;
}

// On a port that costs a transfer per exchange (host::PortBackend::gathers), the
// read-back of a cell goes with the Increment Address and the read of the next
// one: a read-back that fails resets the chip anyway, and the next cell's read
// is then sent again. Other ports keep to one cell at a time.
bool reads_ahead(const Programmer& p) { return p.lines.backend().gathers() && !p.comparing_only(); }

void report_worn(std::int32_t address, std::uint16_t want, std::uint16_t have)
{
    host::progress_pause();
    std::fprintf(stderr, "\ncell 0x%04x: wanted 0x%04x, reads 0x%04x after %d attempts; going on with the next\n",
                 address, want, have, cell_attempts);
}

// Programs `count` cells from `addr`. A cell that reads back wrong is tried again
// after a reset of the chip, from that cell on, a few times at most. Returns the
// cells that failed. A wire error stops it at once (Programmer::failure).
int program_cells(Programmer& p, const CellArea& area, std::uint16_t addr, int count, const std::uint16_t* buf)
{
    if (p.failed())
        return 0;
    int failed = 0;
    int done = 0;
    int attempts = 0;
    bool again = true;
    while (again) {
        again = false;
        jumpTo(p, static_cast<std::uint16_t>(addr + done));
        if (p.failed())
            return failed;
        if (p.verbose()) {
            std::fprintf(stderr, area.header, count - done, addr + done);
            std::fflush(stderr);
        }
        ReadAhead ahead;
        for (; done < count; ++done) {
            std::uint16_t want = static_cast<std::uint16_t>(buf[done] & area.compared);
            std::uint16_t have = 0;
            bool moved_on = false;
            // A cell tried again is read first, and written as any run writes it.
            const bool erased = p.pic.cells_erased && attempts == 0;
            auto read_next = [&] {
                next_address(p);
                if (!p.pic.cells_erased)
                    ahead = genericReadLater(p, area.read_command);
                moved_on = true;
            };
            host::FunctionRef<void()> send_ahead;
            if (reads_ahead(p) && done + 1 < count)
                send_ahead = read_next;
            Cell cell = program_cell(p, area, want, have, ahead, send_ahead, erased);
            if (p.failed())
                return failed;
            failed += cell == Cell::differs;
            if (cell == Cell::reads_wrong) {
                host::progress_pause();
                std::fputs("\bX", stderr);
                std::fflush(stderr);
                ++p.errors;
                if (++attempts < cell_attempts) {
                    restart(p);
                    again = true;
                    break;
                }
                const std::int32_t at = moved_on ? p.pic.picPC - 1 : p.pic.picPC;
                report_worn(at, want, have);
                p.failed_cells.push_back({static_cast<std::uint32_t>(at), want, have});
                ++failed;
            }
            attempts = 0;
            if (!moved_on)
                next_address(p);
            host::progress_advance();
        }
    }
    if (p.verbose())
        std::fputs("]\n", stderr);
    return failed;
}

}  // namespace

host::Status programInit(Programmer& p)
{
    if (!p.pic.progUp) {
        if (host::Status up = progSetup(p); !up)
            return up;
        p.pic.progUp = true;
    }
    restart(p);
    return {};
}

void restart(Programmer& p)
{
    if (p.pic.fresh == p.pic.entry && !p.failed()) {
        p.pic.picPC = 0;
        return;  // the chip entered this way and has taken nothing since
    }
    power_and_reset(p);
    p.pic.picPC = 0;
}

namespace {

// Load Configuration takes the counter to 0x2000 from anywhere.
void to_configuration_space(Programmer& p)
{
    genericWrite(p, load_configuration, 0x3FFF);
    p.pic.picPC = facts(p).id_address;
}

// From the configuration space the counter runs on to the data EEPROM's
// window, whose low bits select byte 0: no reset is needed.
void to_data_window(Programmer& p)
{
    const PicFacts& pic = facts(p);
    to_configuration_space(p);
    for (std::uint16_t at = pic.id_address; at < pic.data_window; ++at)
        incrementAddress(p);
    p.pic.picPC = pic.data_address;
}

}  // namespace

void jumpTo(Programmer& p, std::uint16_t addr)
{
    const PicFacts& pic = facts(p);
    if (!p.pic.counter_known)
        restart(p);
    const std::int32_t at = p.pic.picPC;
    if (addr >= pic.data_address) {
        const bool reached = at >= pic.data_address && at <= addr;
        if (!reached && at != 0 && pic.data_window == 0)
            restart(p);
        if (p.pic.picPC == 0)
            p.pic.picPC = pic.data_address;  // a fresh counter serves the data EEPROM
        else if (!reached)
            to_data_window(p);
    } else if (addr >= pic.id_address) {
        if (at < pic.id_address || at > addr)
            to_configuration_space(p);
    } else if (addr < at) {
        restart(p);  // only a reset takes the counter back into program memory
    }
    while (p.pic.picPC < addr)
        next_address(p);
}

int programID(Programmer& p, const std::uint16_t id[4], int known)
{
    const PicFacts& pic = facts(p);
    int failed = 0;
    jumpTo(p, pic.id_address);
    if (p.failed())
        return 0;
    if (p.verbose()) {
        std::fputs("writing config [", stderr);
        std::fflush(stderr);
    }
    genericWrite(p, load_configuration, id[0]);
    for (int i = 0; i < 4; ++i) {
        char mark = ' ';
        std::uint16_t have = genericRead(p, read_program);
        if (p.failed())
            return failed;
        ++p.read_w;
        // An ID word holds 14 bits, as a program word does: the file's upper bits are dropped.
        std::uint16_t want = i < known ? static_cast<std::uint16_t>(id[i] & pic.word_bits) : have;
        std::fprintf(stderr, "ID %d : have 0x%04x, want 0x%04x\n", i, have, want);
        if (p.comparing_only()) {
            if (have != want) {
                report_difference(static_cast<std::uint16_t>(pic.id_address + i), want, have);
                p.failed_cells.push_back({pic.id_address + static_cast<std::uint32_t>(i), want, have});
                ++failed;
            }
        } else if (have != want || (p.verify & verify_force)) {
            genericWrite(p, load_program, want);
            program_cycle(p, CycleOf::word);
            mark = '.';
            // Read back whatever -a says: a word that did not take its value
            // (a worn cell, a protected chip) must not pass for programmed.
            std::uint16_t got = genericRead(p, read_program);
            if (p.failed())
                return failed;
            if (got != want) {
                mark = 'X';
                ++p.errors;
                p.failed_cells.push_back({pic.id_address + static_cast<std::uint32_t>(i), want, got});
                ++failed;
            }
        }
        progress(p, mark);
        if (i < 3) {
            if (p.verbose())
                std::fflush(stderr);
            incrementAddress(p);
        }
    }
    if (p.verbose())
        std::fputs("]\n", stderr);
    p.pic.picPC = pic.id_address + 3;
    return failed;
}

int programFuse(Programmer& p, std::uint16_t asked) { return program_config_word(p, with_kept_bandgap(p, asked)); }

namespace {

// A configuration word: `held` are the bits it must hold (an unchanged word is
// left alone), `checked` those its read-back compares.
struct ConfigCell {
    std::uint16_t address;
    std::uint16_t held;
    std::uint16_t checked;
};

int program_config_cell(Programmer& p, const ConfigCell& cell, std::uint16_t f)
{
    jumpTo(p, cell.address);
    std::uint16_t have = genericRead(p, read_program);
    if (p.failed())
        return 0;
    if (p.verbose())
        std::fprintf(stderr, "writing fuses 0x%04x\n", f);
    if ((have & cell.held) == (f & cell.held)) {
        if (p.verbose())
            std::fputs("fuses not changed; not re-programmed\n", stderr);
        return 0;
    }
    if (p.comparing_only()) {
        if ((have & cell.checked) == (f & cell.checked))
            return 0;
        report_difference(cell.address, f, have);
        p.failed_cells.push_back({cell.address, f, have});
        return 1;
    }
    if (p.verbose())
        std::fprintf(stderr, "writing fuses 0x%04x\n", f);
    genericWrite(p, load_program, f);
    program_cycle(p, CycleOf::word);
    // Read back whatever -a says: fuses that did not take (code protection on, a
    // worn cell) must not pass for programmed.
    std::uint16_t got = genericRead(p, read_program);
    if (p.failed())
        return 0;
    if ((got & cell.checked) != (f & cell.checked)) {
        std::fprintf(stderr, "writing fuses: wrote %04x, verified as %04x\n", f, got);
        ++p.errors;
        p.failed_cells.push_back({cell.address, f, got});
        return 1;
    }
    return 0;
}

}  // namespace

int program_config_word(Programmer& p, std::uint16_t f, std::uint16_t checked_too)
{
    const PicFacts& pic = facts(p);
    // Bits the chip's calibration keeps must hold it too, but a read-back
    // checks only the user's bits (and `checked_too`).
    const ConfigCell cell{pic.config_address, static_cast<std::uint16_t>(pic.config_bits | pic.bandgap_bits),
                          static_cast<std::uint16_t>(pic.config_bits | checked_too)};
    return program_config_cell(p, cell, f);
}

int program_config2(Programmer& p, std::uint16_t f, std::uint16_t compared)
{
    return program_config_cell(p, {static_cast<std::uint16_t>(facts(p).config_address + 1), compared, compared}, f);
}

int programProg(Programmer& p, std::uint16_t addr, int count, const std::uint16_t* buf)
{
    const std::uint16_t osccal = facts(p).osccal_address;
    const bool covers = osccal != 0 && addr <= osccal && osccal < addr + count;
    const bool skips = covers && !p.pic.file_calibration;
    if (covers && p.pic.file_calibration)
        p.pic.osccal_owed = false;  // the file's word goes in its place
    if (!skips)
        return program_words_as_given(p, addr, count, buf);
    // The words before it first: the counter then reaches the OSCCAL word going on.
    const int before = osccal - addr;
    int failed = program_words_as_given(p, addr, before, buf);
    skip_osccal_word(p, buf[before]);
    if (p.pic.osccal_owed) {
        p.pic.osccal_owed = false;
        failed += restore_osccal(p);  // the erase before the file cleared it
    }
    return failed +
           program_words_as_given(p, static_cast<std::uint16_t>(osccal + 1), count - before - 1, buf + before + 1);
}

int program_words_as_given(Programmer& p, std::uint16_t addr, int count, const std::uint16_t* buf)
{
    if (count <= 0)
        return 0;
    if (facts(p).latches > 1)
        return program_blocks(p, addr, count, buf);
    return program_cells(p, program_area(p), addr, count, buf);
}

int programData(Programmer& p, std::uint16_t addr, int count, const std::uint16_t* buf)
{
    return program_cells(p, data_area, addr, count, buf);
}
