/*
 * Runs the programming cycle that turns a loaded value into a written cell. program_cycle looks up
 * the part's kind of write and its wait for the cell at hand, then sends the matching commands.
 * The value must already be loaded, with the counter still on the cell or on the last word of its
 * block.
 */
#include "device/pic_cycle.h"

#include "device/pic_commands.h"
#include "device/pic_frames.h"
#include "host/delay.h"

namespace {

// After End Programming the programming voltage discharges from the cell
// before the next command (tDIS; peers wait 100 us).
constexpr unsigned long discharge_us = 100;

void command_and_wait(Programmer& p, int command, unsigned long wait_us)
{
    xPipeBits(p, command, pic_cmd::bits);
    if (!p.failed())
        host::usleep(p.lines, wait_us);
}

// An externally timed cycle runs until End Programming.
void ended(Programmer& p, int command, unsigned long wait_us)
{
    // End Programming follows the full wait, since these parts keep programming until told to
    // stop.
    command_and_wait(p, command, wait_us);
    pipeBits(p, pic_cmd::end_programming, pic_cmd::bits);
    if (!p.failed())
        host::usleep(p.lines, discharge_us);
}

}  // namespace

namespace {

struct CycleRow {
    PicWrite write;
    unsigned long wait_us;
};

CycleRow cycle_of(const PicFacts& f, CycleOf what)
{
    switch (what) {
    case CycleOf::word: return {f.word_write, f.program_wait_us};
    case CycleOf::data_byte: return {f.data_write, f.data_wait_us};
    case CycleOf::erased_word: return {f.erased_word_write, f.erased_word_wait_us};
    case CycleOf::erased_data_byte: return {f.erased_data_write, f.erased_data_wait_us};
    }
    return {f.word_write, f.program_wait_us};
}

}  // namespace

void program_cycle(Programmer& p, CycleOf what, int cells, CellLoad load)
{
    const CycleRow cycle = cycle_of(p.chip_p->pic, what);
    const unsigned long wait_us = cycle.wait_us;
    switch (cycle.write) {
    case PicWrite::begin:
    case PicWrite::begin_program_only: command_and_wait(p, pic_cmd::begin_programming, wait_us); break;
    case PicWrite::program_only: command_and_wait(p, pic_cmd::begin_programming_only, wait_us); break;
    case PicWrite::program_only_ended: ended(p, pic_cmd::begin_programming_only, wait_us); break;
    case PicWrite::erase_then_program_ended:
        // The first cycle erases and uses up the load, so the same value is loaded again for the
        // second. Each half takes the full wait: 4000 us makes 8200 us with both discharges.
        // Callers on such parts must pass `load`, because the default holds command 0, Load
        // Configuration, which moves the counter to 0x2000.
        ended(p, pic_cmd::begin_programming, wait_us);
        genericWrite(p, load.command, load.value);
        ended(p, pic_cmd::begin_programming_only, wait_us);
        break;
    }
    // Cells count as programmed only if the wire held throughout; whether they took the value is
    // for the caller's read-back.
    if (!p.failed())
        p.prog_w += cells;
}
