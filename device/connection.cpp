#include "device/connection.h"

#include <cstdio>

#include "device/chip_table.h"
#include "device/i2c_master.h"
#include "device/lines.h"
#include "device/part_detection.h"
#include "device/pic_frames.h"
#include "device/run_end.h"
#include "device/self_test.h"
#include "host/delay.h"
#include "host/fail.h"
#include "host/interrupt.h"
#include "pins/lp_cfg.h"
#include "port/open_io.h"

namespace {

// MCLR held low once the supply is up, so that the chip starts from reset.
constexpr unsigned long reset_hold_us = 50000;
// On the way down MCLR falls first: the chip leaves programming mode before it
// loses power.
constexpr unsigned long leave_programming_us = 10000;
// Vpp first: MCLR settles at Vpp before the supply rises.
constexpr unsigned long vpp_settle_us = 100;

// Boards that keep a 24Cxx off the power line (no_power_C4C8) give it neither
// supply nor MCLR.
bool unpowered_eeprom(const Programmer& p)
{
    return chips[p.chiptype].type == chip_i2c_eeprom && p.wiring.no_power_C4C8 > 0;
}

// The supply is on: the board's capacitor charges, as long as lp_cfg's
// charge_ms says. False for a port that failed.
bool charge(Programmer& p, const PowerUp& how)
{
    if (p.failed())
        return false;
    const auto ms = static_cast<unsigned>(p.wiring.charge_ms);
    const bool whole_seconds = ms % 1000 == 0;
    if (p.device_verbose && how.traced) {
        if (whole_seconds)
            std::fprintf(stderr, "Charging capacitor (%u sec.)...\n", ms / 1000);
        else
            std::fprintf(stderr, "Charging capacitor (%u ms)...\n", ms);
    }
    if (whole_seconds)
        host::sleep_seconds(p.lines, ms / 1000);
    else
        host::usleep(p.lines, ms * 1000UL);
    return true;
}

// Vpp before Vdd: MCLR reaches Vpp with the supply off and clock and data low,
// then the supply comes up and the chip wakes in programming mode, never running
// its program. A board with one line for both raises them together.
void vpp_then_supply(Programmer& p, const PowerUp& how)
{
    set_line(p, p.wiring.clock, 0);
    set_line(p, p.wiring.data, 0);
    flush_lines(p);
    set_line(p, p.wiring.mclr, 1);
    flush_lines(p);
    host::usleep(p.lines, vpp_settle_us);
    set_line(p, p.wiring.power, 1);
    flush_lines(p);
    if (!charge(p, how))
        return;
    host::usleep(p.lines, how.entry_hold_us);
}

// A part that enters with the supply first, on a board that resets by MCLR,
// goes back to address 0 with the supply kept up. One that needs Vpp first
// would run its program while MCLR is low: it is power-cycled.
bool resets_by_mclr(const Programmer& p)
{
    return p.wiring.resets_by_mclr() && p.pic.powered && p.pic.entry == EntryOrder::vdd_first &&
           chips[p.chiptype].type != chip_i2c_eeprom;
}

// MCLR low as long as a power-up holds it, clock and data low, then Vpp again:
// supply first, as the part enters.
void mclr_reset(Programmer& p, const PowerUp& how)
{
    set_line(p, p.wiring.mclr, 0);
    set_line(p, p.wiring.clock, 0);
    set_line(p, p.wiring.data, 0);
    flush_lines(p);
    if (p.failed())
        return;
    if (p.device_verbose && how.traced)
        std::fprintf(stderr, "Reset by MCLR...\n");
    host::usleep(p.lines, reset_hold_us);
    set_line(p, p.wiring.mclr, 1);
    flush_lines(p);
    host::usleep(p.lines, how.entry_hold_us);
}

void power_cycle(Programmer& p, const PowerUp& how)
{
    set_line(p, p.wiring.mclr, 0);
    set_line(p, p.wiring.power, 0);
    set_line(p, p.wiring.clock, 1);
    set_line(p, p.wiring.data, 0);
    flush_lines(p);
    if (p.failed())
        return;  // no wait for a port that is gone
    // Supply off with MCLR low, long enough for the board's supply to fall and
    // the chip to reset from any state.
    host::usleep(p.lines, static_cast<unsigned long>(p.wiring.power_off_ms) * 1000);
    if (p.pic.entry == EntryOrder::vpp_first && !unpowered_eeprom(p)) {
        vpp_then_supply(p, how);
        return;
    }

    set_line(p, p.wiring.mclr, 0);
    if (unpowered_eeprom(p)) {
        set_line(p, p.wiring.power, 0);
        if (p.device_verbose && how.traced)
            std::fprintf(stderr, "BR875: Vpp=0\n");
    } else {
        set_line(p, p.wiring.power, 1);
    }
    set_line(p, p.wiring.clock, 0);
    set_line(p, p.wiring.data, 0);
    flush_lines(p);
    if (!charge(p, how))
        return;

    set_line(p, p.wiring.mclr, 0);
    flush_lines(p);
    host::usleep(p.lines, reset_hold_us);
    if (!unpowered_eeprom(p)) {
        set_line(p, p.wiring.mclr, 1);
        flush_lines(p);
        host::usleep(p.lines, how.entry_hold_us);
    }
}

}  // namespace

void power_and_reset(Programmer& p, const PowerUp& how)
{
    if (p.failed())
        return;  // the target stays down
    if (resets_by_mclr(p)) {
        mclr_reset(p, how);
    } else {
        power_cycle(p, how);
        p.pic.powered = !p.failed() && !unpowered_eeprom(p);
    }
    p.pic.fresh = p.pic.entry;
    p.pic.counter_known = true;
    p.pic.picPC = 0;
}

host::Status progSetup(Programmer& p, LoopbackFailure on_failure, Detection detection)
{
    if (p.device_verbose)
        lpb_dump_names(p.wiring);
    if (host::Status opened = open_io(p.lines, p.wiring); !opened)
        return opened;
    guard_connection(p);
    // Vpp first until the row is settled: a part that runs its program with MCLR
    // off must not run it (and drive clock and data) while the self-test and
    // the probe clock its lines. A PIC row asked for enters its own way.
    const bool pic_asked = p.chiptype != 0 && chips[p.chiptype].type == chip_pic;
    p.pic.entry = pic_asked ? chips[p.chiptype].pic.entry : EntryOrder::vpp_first;
    int tested = testHW(p);
    if (p.failed())
        return p.run_status();
    if (tested == self_test_missing_pins ||
        (tested == self_test_loopback_failed && on_failure == LoopbackFailure::ends_the_run)) {
        std::fprintf(stderr, "\nProgrammer is not responding, aborting.\n");
        return host::Failure{1, ""};
    }
    // The self-test's power-up serves the work when no probe follows (a PIC
    // asked for), or else the detection's first device ID read, made before the
    // probe clocks the lines.
    if (tested == self_test_passed && (pic_asked || p.chiptype == 0))
        resume_after_self_test(p);
    if (detection == Detection::left_to_caller) {
        p.chip_p = &chips[p.chiptype];
        p.pic.entry = p.chip_p->pic.entry;
        return p.run_status();
    }
    if (tested == self_test_passed && p.chiptype == 0 && !p.failed())
        p.pic.early_device_id = read_device_id(p, EntryOrder::vpp_first);
    // lp_cfg's extra wait per I2C step (0 unless set) holds for the detection
    // too, so that a part made for 100 kHz is found.
    p.i2cdelay = static_cast<std::uint16_t>(p.wiring.i2cdelay);
    host::Result<int> row = test_chip(p, p.chiptype);
    if (!row)
        return row.error();
    p.chiptype = static_cast<std::int16_t>(*row);
    return p.run_status();
}

// Straight to the line state: a run that failed in its port still tries every
// line on its way out.
void lines_down(Programmer& p, bool rewrite_all)
{
    LineState& lines = p.lines;
    auto push = [&lines, rewrite_all] {
        if (rewrite_all)
            lpb_forget(&lines);
        lpb_flush(&lines);
        lpb_refresh(&lines);
    };
    p.pic.powered = false;
    p.pic.fresh.reset();
    p.pic.counter_known = false;
    lpb_write(&lines, p.wiring.mclr, 0);
    push();
    host::usleep(lines, leave_programming_us);
    lpb_write(&lines, p.wiring.power, 0);
    lpb_write(&lines, p.wiring.clock, 0);
    lpb_write(&lines, p.wiring.data, 0);
    push();
}

host::Status close_connection(Programmer& p)
{
    if (p.verbose())
        std::fprintf(stderr, "...closing\n");
    settle_frames(p);
    if (p.failed())
        return p.run_status();  // closed on the way, or left to the power-down at exit
    lines_down(p, false);
    host::hold_interrupts();
    host::Status closed = close_io(p.lines);
    connection_closed(p);
    return closed;
}
