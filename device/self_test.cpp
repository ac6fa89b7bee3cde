#include "device/self_test.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "device/chip_table.h"
#include "device/connection.h"
#include "device/i2c_master.h"
#include "device/lines.h"
#include "device/part_detection.h"
#include "device/pic_frames.h"
#include "host/delay.h"
#include "pins/lp_cfg.h"

namespace {

constexpr std::uint16_t loopback_good = 0x3210;

struct Diagnosis {
    std::uint16_t mask;
    std::uint16_t value;
    const char* message;
};

// Tested one by one, in this order; several may print.
constexpr Diagnosis diagnoses[] = {
    {0xFFFF, 0x3120, "clock and data reversed?\n (could be either the clock & data lines, or the sense lines)\n"},
    {0x1111, 0x0000, "clock_f stuck low?\n"},
    {0x1111, 0x0101, "clock_f inverted?\n"},
    {0x1111, 0x1111, "clock_f stuck high?\n"},
    {0x2222, 0x0000, "data_f stuck low?\n"},
    {0x2222, 0x0022, "data_f inverted?\n"},
    {0x2222, 0x2222, "data_f stuck high?\n"},
};

bool required_pins_assigned(const Wiring& w)
{
    return w.power != -1 && w.mclr != -1 && w.clock != -1 && w.data != -1 && w.data_f != -1;
}

// The four combinations in an order that changes data only while the clock is
// low, so that a 24Cxx in the socket sees no start or stop, and one line at a
// time. The clock falls twice, on data 1 and then 0: a chip in programming mode
// takes the first bits of Read Data from Data Memory, which the work completes
// (self_test_command).
struct LoopbackLines {
    int step;  // the step sensed, or -1: lines changed on the way
    int clock;
    int data;
};
constexpr LoopbackLines loopback_order[] = {
    {0, 0, 0}, {2, 0, 1}, {3, 1, 1}, {-1, 0, 1}, {-1, 0, 0}, {1, 1, 0}, {-1, 0, 0},
};

// Drives clock = bit 0 and data = bit 1 of `step`; the sensed data in bit 1 and
// clock in bit 0 (the driven clock when the board cannot read it back).
std::uint16_t loopback_step(Programmer& p, int step)
{
    set_line(p, p.wiring.clock, step & 1);
    set_line(p, p.wiring.data, step & 2);
    flush_lines(p);
    host::usleep(p.lines, 100);
    std::uint16_t sensed = line_is_high(p, p.wiring.data_f) ? 2 : 0;
    if (p.wiring.clock_f != -1)
        sensed += line_is_high(p, p.wiring.clock_f) ? 1 : 0;
    else
        sensed += step & 1;
    return sensed;
}

void report(const Wiring& w, const std::uint16_t ret[4], std::uint16_t m)
{
    std::fprintf(stderr, "Bad test results!\n  [data, clock]->[data_f, clock_f]:");
    for (int i = 0; i < 4; ++i)
        std::fprintf(stderr, " %d%d->%d%d", (i >> 1) & 1, i & 1, (ret[i] >> 1) & 1, ret[i] & 1);
    std::fprintf(stderr, "\n");
    if (w.clock_f == -1)
        std::fprintf(stderr, "(clock_f simulated since I don't actually have it)\n");
    for (const Diagnosis& d : diagnoses)
        if ((m & d.mask) == d.value)
            std::fputs(d.message, stderr);
}

// The 24Cxx rows, those with the most block bits first: a part answers the
// control byte of its highest block, which a part with fewer block bits does not
// (its higher bits are address pins, tied low), while a larger part answers a
// smaller one's too. The last row, without block bits, is what answers neither.
std::vector<const chip_info*> probe_order()
{
    std::vector<const chip_info*> rows;
    for (const chip_info& row : chips)
        if (row.type == chip_i2c_eeprom)
            rows.push_back(&row);
    std::stable_sort(rows.begin(), rows.end(),
                     [](const chip_info* a, const chip_info* b) { return a->i2c.block_bits > b->i2c.block_bits; });
    return rows;
}

// Which 24Cxx answers on the bus, or `chtp` when none does.
int probe_eeprom(Programmer& p, int chtp)
{
    // A PIC in programming mode takes the bus's clocks as command bits.
    p.pic.fresh.reset();
    p.pic.counter_known = false;
    i2c_start(p);
    int answered = i2c_sendbyte(p, i2c_control_write);
    if (p.failed())
        return chtp;  // the run ends with the port's failure
    if (!answered) {
        std::fprintf(stderr, "\nno eeprom detected ");
        return chtp;
    }
    std::vector<const chip_info*> rows = probe_order();
    const chip_info* found = rows.back();
    for (const chip_info* row : rows) {
        if (row->i2c.block_bits == 0)
            break;
        i2c_start(p);
        if (i2c_sendbyte(p, static_cast<std::uint8_t>(i2c_control_write | row->i2c.block_bits))) {
            found = row;
            break;
        }
    }
    if (p.failed())
        return chtp;
    std::fprintf(stderr, "\ndetected eeprom %s ", found->name);
    return found->chiptype;
}

}  // namespace

int testHW(Programmer& p)
{
    power_and_reset(p);
    if (p.failed())
        return self_test_port_failed;
    if (!required_pins_assigned(p.wiring)) {
        std::fprintf(stderr,
                     "Error: I need control over power, MCLR, clock, and data,\n"
                     "       and I need to be able to read data back.\n");
        return self_test_missing_pins;
    }
    if (p.device_verbose) {
        std::fprintf(stderr, "[testing loopback   ");
        std::fflush(stderr);
    }
    std::uint16_t ret[4];
    for (const LoopbackLines& lines : loopback_order) {
        if (lines.step >= 0) {
            ret[lines.step] = loopback_step(p, lines.step);
        } else {
            set_line(p, p.wiring.clock, lines.clock);
            set_line(p, p.wiring.data, lines.data);
            flush_lines(p);  // as a frame's clock edges are: no wait of its own
        }
    }
    p.pic.fresh.reset();
    p.pic.counter_known = false;
    if (p.failed())
        return self_test_port_failed;
    if (p.device_verbose)
        std::fprintf(stderr, "  ]\n");

    auto m = static_cast<std::uint16_t>((ret[3] << 12) | (ret[2] << 8) | (ret[1] << 4) | ret[0]);
    if (m == loopback_good)
        return self_test_passed;
    report(p.wiring, ret, m);
    return self_test_loopback_failed;
}

void resume_after_self_test(Programmer& p)
{
    complete_read_command(p, self_test_command, self_test_command_bits);
    if (p.failed())
        return;
    p.pic.fresh = p.pic.entry;
    p.pic.counter_known = true;
    p.pic.picPC = 0;
}

host::Result<int> test_chip(Programmer& p, int chtp)
{
    bool eeprom_requested = chips[chtp].type == chip_i2c_eeprom;
    if (eeprom_requested && p.wiring.no_power_C4C8 > 0) {
        set_line(p, p.wiring.power, 0);
        flush_lines(p);
        p.pic.powered = false;
    }
    int chiptp = chtp;
    if (chtp == 0 || eeprom_requested)
        chiptp = probe_eeprom(p, chtp);
    if (p.failed())
        return chtp;
    // The numbered rows of old take what is in the socket, unseen, as they always
    // have; detection and the part rows look at the device ID.
    const bool by_id = chips[chiptp].type == chip_pic && (chtp == 0 || chips[chtp].nameval == 0);
    if (by_id) {
        host::Result<int> settled = settle_pic_row(p, chtp);
        if (!settled || p.failed())
            return settled;
        chiptp = *settled;
    }
    std::fprintf(stderr, "\n%s", chiptp ? "using" : "asuming");
    if (chtp != 0)
        chiptp = chtp;
    else if (chiptp == 0)
        chiptp = 1;
    std::fprintf(stderr, " %s (%u) chip\n", chips[chiptp].name, static_cast<unsigned>(chiptp));
    p.chip_p = &chips[chiptp];
    p.pic.entry = chips[chiptp].pic.entry;
    return chiptp;
}
