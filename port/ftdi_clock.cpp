// The chip's byte clock, timed at open. 16 times the rate is FTDI's figure, but
// some chips clock unevenly and others are not documented at all: a chip that
// clocked faster than a byte a microsecond would make every state of the
// frames shorter than the target needs.
#include <algorithm>
#include <vector>

#include "host/fail.h"
#include "port/ftdi_backend.h"

namespace host {

namespace {

// A rate lowered this many times and still too fast is refused.
constexpr std::size_t clock_checks = 3;

struct Timed {
    int baud;
    std::uint64_t byte_ns;
};

std::string list(const std::vector<Timed>& timed)
{
    std::string text;
    for (const Timed& t : timed)
        text += (text.empty() ? "" : ", ") + std::to_string(t.byte_ns) + " ns a byte at " + std::to_string(t.baud) + " baud";
    return text;
}

// The rate that would make the byte time 1 us, with an eighth to spare.
int lowered(const Timed& t)
{
    return static_cast<int>(static_cast<std::uint64_t>(t.baud) * t.byte_ns * 7 / (byte_ns * 8));
}

}  // namespace

// The outputs' rest levels, written and read back with as many bytes in flight
// as the chip holds; the chip cannot have clocked them faster than the time
// from the first write until the last sample came back (USB's own time only
// adds to it), so what comes out is the byte time at most.
Result<std::uint64_t> FtdiBackend::time_bytes(std::size_t total)
{
    std::vector<std::uint8_t> rest(in_flight_room, outputs_.rest);
    std::vector<std::uint8_t> sink(in_flight_room);
    std::uint64_t start = calls_->now_ns();
    std::uint64_t last_progress = monotonic_ns();
    for (std::size_t written = 0, read = 0; read < total;) {
        std::size_t n = std::min(total - written, in_flight_room - unread_);
        if (n) {
            send(rest.data(), static_cast<int>(n));
            written += n;
        }
        ++counts_.transfers;
        int got = failure() ? 0 : calls_->read(sink.data(), static_cast<int>(unread_));
        if (got < 0)
            lost("reading from the chip");
        if (failure())
            return *failure();
        if (got > 0)
            last_progress = monotonic_ns();
        else if (monotonic_ns() - last_progress > silent_chip_ns)
            return Failure{1, device_ + ": the chip sent nothing back for a second while its clock was timed (is it "
                                        "an FT232R, FT2232 or FT232H? plug it in again and rerun)"};
        read += static_cast<std::size_t>(got);
        unread_ -= static_cast<std::size_t>(got);
    }
    return (calls_->now_ns() - start) / total;
}

std::string FtdiBackend::check_clock(int verbose)
{
    std::vector<Timed> timed;
    for (int baud = bit_bang_baud;;) {
        Result<std::uint64_t> taken = time_bytes(clock_check_bytes);
        if (!taken)
            return taken.error().message;
        timed.push_back({baud, *taken});
        if (*taken >= byte_ns)
            break;
        baud = lowered(timed.back());
        // In bit-bang mode libftdi multiplies the rate asked for by 4.
        if (timed.size() == clock_checks || baud < lowest_baud || calls_->set_baudrate(baud / 4) < 0)
            return device_ + ": its bit-bang clock is faster than the " + std::to_string(byte_ns) +
                   " ns a byte that each state needs, and lowering the rate does not slow it enough (measured at open, " +
                   std::to_string(clock_check_bytes) + " bytes written and read back: " + list(timed) +
                   "); use an adapter with an FT232R, whose clock is 16 times the rate, or another kind of port";
    }
    const Timed& kept = timed.back();
    std::string said = device_ + ": clocks a byte every " + std::to_string(kept.byte_ns) + " ns at most at " +
                       std::to_string(kept.baud) + " baud (measured at open)";
    if (timed.size() > 1)
        note(said + "; it clocked faster at first (" + list({timed.begin(), timed.end() - 1}) +
             "), so its rate was lowered");
    else if (verbose && calls_->on_usb())
        note(said);
    return {};
}

}  // namespace host
