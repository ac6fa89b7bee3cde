#include <cstdio>

#include "device/lines.h"

namespace {

int level(Programmer& p, const PinSample& sample) { return lpb_level(&p.lines, sample); }

std::uint8_t byte_of(Programmer& p, const FrameTraceLine& line)
{
    std::uint8_t byte = 0;
    for (const PinSample& bit : line.bits)
        byte = static_cast<std::uint8_t>(byte << 1 | (level(p, bit) ? 1 : 0));
    return byte;
}

void print_burst(Programmer& p, const FrameTraceLine& line)
{
    if (line.verbose > 2)
        std::fprintf(stderr, "%s{", line.text.c_str());
    int level = 0;
    const std::size_t pulses = line.levels.size();
    for (std::size_t k = 0; k < pulses; ++k) {
        if (line.verbose > 2)
            std::fprintf(stderr, "%d", level);
        else if (line.verbose == 2 && (pulses - 1 - k) % 10 == 2)
            std::fputc('.', stderr);
        level = lpb_level(&p.lines, line.levels[k]);
    }
    if (line.verbose > 2)
        std::fputs("}\n", stderr);
}

void print(Programmer& p, const FrameTraceLine& line)
{
    using Kind = FrameTraceLine::Kind;
    switch (line.kind) {
    case Kind::text: std::fputs(line.text.c_str(), stderr); break;
    case Kind::sent: std::fprintf(stderr, " %02x%c ", line.byte, level(p, line.mark) ? '-' : '+'); break;
    case Kind::read:
        std::fprintf(stderr, "=%02x%c%c ", byte_of(p, line), line.host_acks ? '+' : '-',
                     level(p, line.mark) ? '-' : '+');
        break;
    case Kind::data: std::fprintf(stderr, " data=%02x ", byte_of(p, line)); break;
    case Kind::level: std::fprintf(stderr, "%s%d", line.text.c_str(), level(p, line.mark) ? 1 : 0); break;
    case Kind::burst: print_burst(p, line); break;
    }
}

}  // namespace

void print_frame_trace(Programmer& p)
{
    FrameTrace& trace = p.frame_trace;
    if (p.failed()) {
        trace.clear();  // what the lines showed is moot: the run ends with its failure
        return;
    }
    std::size_t ran = 0;
    while (ran < trace.size() && frame_has_run(p, trace[ran].mark))
        print(p, trace[ran++]);
    trace.erase(trace.begin(), trace.begin() + static_cast<std::ptrdiff_t>(ran));
}

void trace_frame(Programmer& p, FrameTraceLine line)
{
    p.frame_trace.push_back(std::move(line));
    frame_trace_ran(p);
}
