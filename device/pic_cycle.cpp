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
    command_and_wait(p, command, wait_us);
    pipeBits(p, pic_cmd::end_programming, pic_cmd::bits);
    if (!p.failed())
        host::usleep(p.lines, discharge_us);
}

}  // namespace

void program_cycle(Programmer& p, CycleOf what, int cells, CellLoad load)
{
    const PicFacts& f = p.chip_p->pic;
    const unsigned long wait_us = what == CycleOf::word ? f.program_wait_us : f.data_wait_us;
    switch (what == CycleOf::word ? f.word_write : f.data_write) {
    case PicWrite::begin:
    case PicWrite::begin_program_only: command_and_wait(p, pic_cmd::begin_programming, wait_us); break;
    case PicWrite::program_only_ended: ended(p, pic_cmd::begin_programming_only, wait_us); break;
    case PicWrite::erase_then_program_ended:
        ended(p, pic_cmd::begin_programming, wait_us);
        genericWrite(p, load.command, load.value);
        ended(p, pic_cmd::begin_programming_only, wait_us);
        break;
    }
    if (!p.failed())
        p.prog_w += cells;
}
