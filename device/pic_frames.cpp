#include "device/pic_frames.h"

#include <cstdio>

#include "device/connection.h"
#include "device/lines.h"
#include "device/pic_commands.h"
#include "host/fail.h"
#include "pins/lp_cfg.h"

namespace {

constexpr int data_frame_bits = 16;
constexpr std::uint16_t data_frame_mask = 0x7FFE;  // start and stop bits 0

}  // namespace

std::uint16_t pipeBits(std::uint16_t bits, int count)
{
    std::uint16_t got = 0;
    for (int bit = 0; bit < count; ++bit) {
        int sent = bits & 1;
        set_line(p_clock, 1);
        set_line(p_data, sent);
        flush_lines();
        set_line(p_clock, 0);
        flush_lines();
        int sample = line_is_high(p_data_f) ? 1 : 0;
        got = static_cast<std::uint16_t>(got | (sample << bit));
        if (cobrin_verbose >= 2)
            std::fprintf(stderr, ". bit %2d: send %d get %d\n", bit, sent, sample);
        bits = static_cast<std::uint16_t>(bits >> 1);
    }
    set_line(p_data, 1);
    flush_lines();
    return got;
}

// When the chip does not drive the line, the sense input reads back exactly what
// the host sent: anything else means the board or its wiring is wrong.
void xPipeBits(std::uint16_t bits, int count)
{
    std::uint16_t got = pipeBits(bits, count);
    if (got == bits)
        return;
    std::fprintf(stderr, "ERROR: sent %d bits: %d (0%o), got %d (0%o)\nResetting & powering down.\n", count, bits, bits,
                 got, got);
    progShutdown();
    host::end_run(2);
}

void genericWrite(int cmd, std::uint16_t data)
{
    xPipeBits(static_cast<std::uint16_t>(cmd), pic_cmd::bits);
    xPipeBits(static_cast<std::uint16_t>((data << 1) & data_frame_mask), data_frame_bits);
}

std::uint16_t genericRead(int cmd)
{
    xPipeBits(static_cast<std::uint16_t>(cmd), pic_cmd::bits);
    return static_cast<std::uint16_t>((pipeBits(data_frame_mask, data_frame_bits) & data_frame_mask) >> 1);
}

void incrementAddress() { xPipeBits(pic_cmd::increment_address, pic_cmd::bits); }
