// Closing an FTDI chip with the target off for as long as the adapter stays
// plugged in. A reset to serial mode would switch a high-active board on: TXD
// idles high there, and DTR# and RTS# go inactive, high. libftdi's close only
// releases the USB interface, so the chip stays in bit-bang mode, its pins as
// last set.
#include "port/ftdi_backend.h"

#include <algorithm>

#include "host/real_time.h"

namespace host {

namespace {

// The latency timer (1 ms) hands the sample over long before this.
constexpr std::uint64_t sample_wait_ns = 100'000'000;

}  // namespace

// Reads back `count` bytes in flight, or as many as come by the deadline.
void FtdiBackend::drain_within(std::size_t count, std::uint64_t deadline_ns)
{
    std::uint8_t sink[in_flight_room];
    for (std::size_t got = 0; got < count && monotonic_ns() < deadline_ns;) {
        int n = calls_->read(sink, static_cast<int>(std::min(count - got, in_flight_room)));
        if (n < 0)
            return;
        got += static_cast<std::size_t>(n);
    }
}

// Every output to its off level, clocked out: the chip sends a byte's sample
// back once it has applied it, after those of the bytes still in flight, which
// are read first to make room. Nothing here ends the run: it closes on the way
// out of one, perhaps in a signal handler.
bool FtdiBackend::drive_off_levels()
{
    std::uint64_t give_up = monotonic_ns() + sample_wait_ns;
    drain_within(unread_, give_up);
    unread_ = 0;
    stale_ = 0;
    std::uint8_t rest = outputs_.rest;
    if (calls_->write(&rest, 1) != 1)
        return false;  // unplugged: there is nothing left to drive
    drain_within(1, give_up);
    return true;
}

// The outputs whose off level is high become inputs, which the chip pulls up to
// that level (200 kOhm to VCCIO on an FT232R), as a released line elsewhere; one
// whose off level is low stays driven low, since the pull-up would switch it on.
void FtdiBackend::close()
{
    if (closed_)
        return;
    closed_ = true;
    if (drive_off_levels())
        calls_->set_bitmode(static_cast<std::uint8_t>(outputs_.mask & ~outputs_.rest), ftdi::mode_sync_bitbang);
    calls_->close();
}

}  // namespace host
