#include "host/delay.h"

#include <cstdio>

#include "host/backend.h"
#include "host/interrupt.h"
#include "host/real_time.h"
#include "host/sequence.h"

namespace host {

namespace {

constexpr int class486 = 486;

// One pass of the timing loop. The counter is volatile so that the compiler
// keeps every step: the loop's length is the wait.
void one_pass(unsigned u, DelayStats& ran)
{
    volatile std::uint16_t i = 2;
    while (i <= u)
        i = static_cast<std::uint16_t>(i + 1);
    ++ran.passes;
    ran.steps += static_cast<std::uint16_t>(i - 2);
}

void trace_sleep(const LoopCalibration& loop, int verbose, unsigned u)
{
    if (verbose > 1)
        std::printf(" {sleep %u00ns %u} ", u, loop.loopcnt);
}

// The timing loop: loopcnt - 1 passes (one for counts 1 and 2), none for 0.
DelayStats run_passes(std::uint16_t loopcnt, unsigned u)
{
    DelayStats ran;
    if (loopcnt == 0)
        return ran;
    if (loopcnt == 1) {
        one_pass(u, ran);
        return ran;
    }
    volatile std::uint16_t slpcnt1 = 1;
    while (slpcnt1 < loopcnt) {
        one_pass(u, ran);
        slpcnt1 = static_cast<std::uint16_t>(slpcnt1 + 1);
    }
    return ran;
}

// A board with a virtual clock only counts the wait.
bool spends_real_time(PortBackend& backend, std::uint64_t nominal_ns)
{
    PortCall call;
    return backend.busy_wait(nominal_ns);
}

// Detects the processor class at the first wait, and takes the loop count then.
void calibrate_once(LoopCalibration& loop, int verbose)
{
    if (loop.ucpu >= 0)
        return;
    if (verbose > 1)
        std::fputs("testing cpu...\n ", stderr);
    loop.ucpu = static_cast<std::int16_t>(cputype());
    if (verbose)
        std::fprintf(stderr, "detected cpu%c=80%d\n", loop.ucpu >= class486 ? '>' : '=', loop.ucpu);
    set_loopcnt(loop, verbose);
}

}  // namespace

// Every processor this builds for is at least as fast as a 486, the class that
// the default loop count was chosen for.
int cputype() { return class486; }

void set_loopcnt(LoopCalibration& loop, int verbose)
{
    if (loop.asked < 0)
        loop.loopcnt = loop.ucpu >= class486 ? 12 : 0;
    else
        loop.loopcnt = static_cast<std::uint16_t>(loop.asked);
    if (verbose > 1)
        std::printf(" 100ns delay: loop count=%u\n", loop.loopcnt);
}

// The loop keeps its count, and the clock sees to it that a loop calibrated on a
// slower moment (or not at all) never cuts the wait short.
DelayStats sleep100ns(Port& port, unsigned u)
{
    stop_if_interrupted();
    port.settle_owed_read();
    if (Sequence* gathering = port.gathering()) {
        gathering->wait(Sequence::Step::Kind::wait, u);
        return {};
    }
    return busy_sleep100ns(port.backend(), port.loop, port.verbose, u);
}

DelayStats busy_sleep100ns(PortBackend& backend, const LoopCalibration& loop, int verbose, unsigned u)
{
    trace_sleep(loop, verbose, u);
    std::uint64_t nominal_ns = static_cast<std::uint64_t>(u) * 100;
    if (!spends_real_time(backend, nominal_ns))
        return {};
    std::uint64_t deadline = nominal_ns ? monotonic_ns() + nominal_ns : 0;
    DelayStats ran = run_passes(loop.loopcnt, u);
    if (deadline)
        wait_until(deadline);
    return ran;
}

DelayStats loop100ns(const LoopCalibration& loop, int verbose, unsigned u)
{
    trace_sleep(loop, verbose, u);
    return run_passes(loop.loopcnt, u);
}

void usleep(Port& port, unsigned long usec)
{
    const int verbose = port.verbose;
    calibrate_once(port.loop, verbose);
    const std::int16_t ucpu = port.loop.ucpu;
    if (verbose > 2)
        std::fprintf(stderr, "usleep=%lu", usec);
    if (ucpu < class486 && usec < 2000) {
        sleep100ns(port, static_cast<unsigned>(usec * 10));
    } else if (ucpu >= class486 && usec < 50000) {
        for (int i = 0; i < 10; ++i)
            sleep100ns(port, static_cast<unsigned>(usec));
    } else {
        unsigned ms = static_cast<std::uint32_t>(usec) / 1000;
        if (ms < 1)
            ms = 1;
        if (ms > 5000)
            ms = 5000;
        if (verbose > 2)
            std::fprintf(stderr, " delay(%u)", ms);
        delay_ms(port, ms);
    }
    if (verbose > 1)
        std::fputs("..\n", stderr);
}

void delay_ms(Port& port, unsigned ms)
{
    stop_if_interrupted();
    port.settle_owed_read();
    if (Sequence* gathering = port.gathering()) {
        gathering->wait(Sequence::Step::Kind::wait_ms, ms);
        return;
    }
    PortCall call;
    port.backend().wait_ms(ms);
}

void sleep_seconds(Port& port, unsigned s)
{
    stop_if_interrupted();
    port.settle_owed_read();
    if (Sequence* gathering = port.gathering()) {
        gathering->wait(Sequence::Step::Kind::wait_s, s);
        return;
    }
    PortCall call;
    port.backend().wait_s(s);
}

void wait_for_person(Port& port)
{
    port.run_gathered();
    port.settle_owed_read();
    PortCall call;
    port.backend().console_waits();
}

}  // namespace host
