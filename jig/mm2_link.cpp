#include "jig/mm2_link.h"

#include <cstdint>
#include <cstdio>

#include "device/lines.h"
#include "eeprom/pass_through.h"
#include "pins/lp_cfg.h"

namespace {

constexpr std::uint16_t first_cell = 0x200;
constexpr int cells = 10;
constexpr std::uint16_t frame_bits = 0x1FF;  // start bit and eight data bits; the stop bit is the tenth cell

void idle_lines(Programmer& p)
{
    set_line(p, p.wiring.data, 1);
    set_line(p, p.wiring.clock, 0);
    flush_lines(p);
}

}  // namespace

void TxDataMM2(Programmer& p, int val, int nclks)
{
    std::uint16_t mask = first_cell;
    idle_lines(p);
    clock_burst(p, mm2_pulses::before_send, "");
    auto d = static_cast<std::uint16_t>(~(val * 2) | 1) & frame_bits;
    if (p.verbose())
        std::printf("send val=%02x (%03x) ", val, d);
    for (int cnt = 0; cnt < cells; ++cnt) {
        int level = (d & mask) != 0;
        if (p.verbose() > 1)
            std::printf(" %02x ", d & mask);
        else if (p.verbose())
            std::printf(" %d ", level);
        // Not flushed: the level goes out with the first clock rise of the cell.
        lpb_write(&p.lines, p.wiring.data, level);
        mask = static_cast<std::uint16_t>(mask / 2);
        clock_burst(p, nclks + 1, "");
    }
    idle_lines(p);
    clock_burst(p, 2 * nclks + 1, "");
    if (p.verbose())
        std::printf("\n");
}

int RecvDataMM2(Programmer& p, int nclks)
{
    std::uint16_t d = 0;
    std::uint16_t mask = first_cell;
    idle_lines(p);
    int count = GetAck(p, 0);
    if (p.verbose() > 1)
        std::printf("got d=0, clock_cnt=%d\n", count);
    clock_burst(p, mm2_pulses::before_cells, "");
    for (int cnt = 0; cnt < cells; ++cnt) {
        if (!line_is_high(p, p.wiring.data_f))
            d = static_cast<std::uint16_t>(d | mask);
        if (p.verbose() > 2)
            std::printf("R%d", (d & mask) ? 1 : 0);
        mask = static_cast<std::uint16_t>(mask / 2);
        clock_burst(p, nclks + 1, "");
    }
    return (d & frame_bits) / 2;
}
