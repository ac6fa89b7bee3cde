#include "device/pic_frames.h"

#include <cstdio>
#include <vector>

#include "device/connection.h"
#include "device/lines.h"
#include "device/pic_commands.h"
#include "host/fail.h"
#include "pins/lp_cfg.h"

namespace {

constexpr int data_frame_bits = 16;
constexpr std::uint16_t data_frame_mask = 0x7FFE;  // start and stop bits 0

}  // namespace

namespace {

// A frame clocked out, its samples still to be taken.
struct ClockedFrame {
    std::uint16_t sent;
    std::vector<PinSample> samples;
};

// Data changes while the clock is high; the sense input is sampled after the
// falling edge. Gathered: the caller ends the frame.
ClockedFrame clock_frame(Programmer& p, std::uint16_t bits, int count)
{
    ClockedFrame frame{bits, {}};
    begin_frame(p);
    for (int bit = 0; bit < count; ++bit) {
        set_line(p, p.wiring.clock, 1);
        set_line(p, p.wiring.data, bits & 1);
        flush_lines(p);
        set_line(p, p.wiring.clock, 0);
        flush_lines(p);
        frame.samples.push_back(sample_line(p, p.wiring.data_f));
        bits = static_cast<std::uint16_t>(bits >> 1);
    }
    set_line(p, p.wiring.data, 1);
    flush_lines(p);
    return frame;
}

std::uint16_t received(Programmer& p, const ClockedFrame& frame)
{
    std::uint16_t got = 0;
    for (std::size_t bit = 0; bit < frame.samples.size(); ++bit) {
        int sample = level_of(p, frame.samples[bit]) ? 1 : 0;
        got = static_cast<std::uint16_t>(got | (sample << bit));
        if (p.device_verbose >= 2)
            std::fprintf(stderr, ". bit %2d: send %d get %d\n", static_cast<int>(bit), (frame.sent >> bit) & 1, sample);
    }
    return got;
}

// When the chip does not drive the line, the sense input reads back exactly what
// the host sent: anything else means the board or its wiring is wrong.
void check_echo(Programmer& p, const ClockedFrame& frame)
{
    std::uint16_t got = received(p, frame);
    std::uint16_t bits = frame.sent;
    if (got == bits)
        return;
    int count = static_cast<int>(frame.samples.size());
    std::fprintf(stderr, "ERROR: sent %d bits: %d (0%o), got %d (0%o)\nResetting & powering down.\n", count, bits, bits,
                 got, got);
    progShutdown(p);
    host::end_run(2);
}

}  // namespace

std::uint16_t pipeBits(Programmer& p, std::uint16_t bits, int count)
{
    ClockedFrame frame = clock_frame(p, bits, count);
    end_frame(p);
    return received(p, frame);
}

// The echo is compared once the frame has run; nothing sent after it depends on
// it, so a port that gathers frames sends the next ones in the same transfer.
void xPipeBits(Programmer& p, std::uint16_t bits, int count)
{
    ClockedFrame frame = clock_frame(p, bits, count);
    after_frame(p, [&p, frame] { check_echo(p, frame); });
    end_frame(p);
}

void genericWrite(Programmer& p, int cmd, std::uint16_t data)
{
    xPipeBits(p, static_cast<std::uint16_t>(cmd), pic_cmd::bits);
    xPipeBits(p, static_cast<std::uint16_t>((data << 1) & data_frame_mask), data_frame_bits);
}

std::uint16_t genericRead(Programmer& p, int cmd) { return word_of(p, genericReadLater(p, cmd)); }

PendingWord genericReadLater(Programmer& p, int cmd)
{
    xPipeBits(p, static_cast<std::uint16_t>(cmd), pic_cmd::bits);
    ClockedFrame frame = clock_frame(p, data_frame_mask, data_frame_bits);
    end_frame(p);
    return {std::move(frame.samples)};
}

std::uint16_t word_of(Programmer& p, const PendingWord& read)
{
    std::uint16_t got = received(p, ClockedFrame{data_frame_mask, read.samples});
    return static_cast<std::uint16_t>((got & data_frame_mask) >> 1);
}

void incrementAddress(Programmer& p) { xPipeBits(p, pic_cmd::increment_address, pic_cmd::bits); }
