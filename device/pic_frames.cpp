#include "device/pic_frames.h"

#include <cstdio>

#include "device/connection.h"
#include "device/lines.h"
#include "device/pic_commands.h"
#include "host/delay.h"
#include "pins/lp_cfg.h"

namespace {

constexpr int data_frame_bits = 16;
constexpr std::uint16_t data_frame_mask = 0x7FFE;  // start and stop bits 0
// The chip takes a command in for 1 us after its last falling edge before it
// sees a clock of the command's data frame (and, on a read, drives its first
// bit). The accesses in between are not counted in: on a parallel port through
// ppdev one takes about half that, and no port promises a floor.
constexpr unsigned command_to_data_100ns = 10;

// Data changes while the clock is high; the sense input is sampled after the
// falling edge.
ClockedFrame clock_frame(Programmer& p, std::uint16_t bits, int count)
{
    ClockedFrame frame{bits, count, {}};
    p.pic.fresh.reset();
    begin_frame(p);
    for (int bit = 0; bit < count; ++bit) {
        set_line(p, p.wiring.clock, 1);
        set_line(p, p.wiring.data, bits & 1);
        flush_lines(p);
        set_line(p, p.wiring.clock, 0);
        flush_lines(p);
        frame.samples[static_cast<std::size_t>(bit)] = sample_line(p, p.wiring.data_f);
        bits = static_cast<std::uint16_t>(bits >> 1);
    }
    set_line(p, p.wiring.data, 1);
    flush_lines(p);
    end_frame(p);
    return frame;
}

void command_to_data(Programmer& p)
{
    if (!p.failed())
        host::sleep100ns(p.lines, command_to_data_100ns);
}

bool has_run(const Programmer& p, const ClockedFrame& frame)
{
    return frame.count == 0 || frame_has_run(p, frame.samples[0]);
}

std::uint16_t received(Programmer& p, const ClockedFrame& frame)
{
    std::uint16_t got = 0;
    for (int bit = 0; bit < frame.count; ++bit) {
        int sample = level_of(p, frame.samples[static_cast<std::size_t>(bit)]) ? 1 : 0;
        got = static_cast<std::uint16_t>(got | (sample << bit));
        if (p.device_verbose >= 2)
            std::fprintf(stderr, ". bit %2d: send %d get %d\n", bit, (frame.sent >> bit) & 1, sample);
    }
    return got;
}

// When the chip does not drive the line, the sense input reads back exactly what
// the host sent: anything else means the board or its wiring is wrong. The run
// stops there, the target powered down.
bool echoed(Programmer& p, const ClockedFrame& frame)
{
    std::uint16_t got = received(p, frame);
    if (got == frame.sent)
        return true;
    std::fprintf(stderr, "ERROR: sent %d bits: %d (0%o), got %d (0%o)\nResetting & powering down.\n", frame.count,
                 frame.sent, frame.sent, got, got);
    p.pic.owed_echoes.clear();
    host::Status closed = close_connection(p);
    // A trace the closing could not write is said with the run's end, as its status is the same.
    p.failure = closed ? host::Failure{2, ""} : closed.error();
    return false;
}

// The frames that have run are checked in the order they were sent; the others
// wait for their run.
void check_owed_echoes(Programmer& p)
{
    std::vector<ClockedFrame>& owed = p.pic.owed_echoes;
    if (p.failed()) {
        owed.clear();  // a port that failed echoes nothing: its failure ends the run
        return;
    }
    std::size_t ran = 0;
    while (ran < owed.size() && has_run(p, owed[ran]))
        ++ran;
    for (std::size_t i = 0; i < ran; ++i)
        if (!echoed(p, owed[i]))
            return;
    owed.erase(owed.begin(), owed.begin() + static_cast<std::ptrdiff_t>(ran));
}

// A frame's samples are looked at only once the frames before it are checked:
// their echoes come first, as they came first on the wire.
void run_up_to(Programmer& p, const ClockedFrame& frame)
{
    if (!has_run(p, frame))
        run_frames(p);
    check_owed_echoes(p);
}

}  // namespace

void settle_frames(Programmer& p)
{
    if (p.pic.owed_echoes.empty() && p.frame_trace.empty())
        return;
    run_frames(p);
    check_owed_echoes(p);
}

std::uint16_t pipeBits(Programmer& p, std::uint16_t bits, int count)
{
    if (p.failed())
        return 0;
    ClockedFrame frame = clock_frame(p, bits, count);
    run_up_to(p, frame);
    return p.failed() ? 0 : received(p, frame);
}

// The echo is compared once the frame has run; nothing sent after it depends on
// it, so a port that gathers frames sends the next ones in the same transfer.
void xPipeBits(Programmer& p, std::uint16_t bits, int count)
{
    if (p.failed())
        return;
    p.pic.owed_echoes.push_back(clock_frame(p, bits, count));
    check_owed_echoes(p);
}

void genericWrite(Programmer& p, int cmd, std::uint16_t data)
{
    xPipeBits(p, static_cast<std::uint16_t>(cmd), pic_cmd::bits);
    command_to_data(p);
    xPipeBits(p, static_cast<std::uint16_t>((data << 1) & data_frame_mask), data_frame_bits);
}

void complete_read_command(Programmer& p, int cmd, int bits_clocked)
{
    xPipeBits(p, static_cast<std::uint16_t>(cmd >> bits_clocked), pic_cmd::bits - bits_clocked);
    if (p.failed())
        return;
    command_to_data(p);
    word_of(p, PendingWord{clock_frame(p, data_frame_mask, data_frame_bits)});
}

std::uint16_t genericRead(Programmer& p, int cmd) { return word_of(p, genericReadLater(p, cmd)); }

PendingWord genericReadLater(Programmer& p, int cmd)
{
    xPipeBits(p, static_cast<std::uint16_t>(cmd), pic_cmd::bits);
    if (p.failed())
        return {};
    command_to_data(p);
    return {clock_frame(p, data_frame_mask, data_frame_bits)};
}

std::uint16_t word_of(Programmer& p, const PendingWord& read)
{
    if (p.failed())
        return 0;
    run_up_to(p, read.frame);
    if (p.failed())
        return 0;
    std::uint16_t got = received(p, read.frame);
    return static_cast<std::uint16_t>((got & data_frame_mask) >> 1);
}

void incrementAddress(Programmer& p) { xPipeBits(p, pic_cmd::increment_address, pic_cmd::bits); }
