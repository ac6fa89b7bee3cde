#include "loopcal/calibration.h"

#include <cstdint>
#include <cstdio>

#include "host/delay.h"
#include "loopcal/rtc_clock.h"

int looptest1(host::Port& port, unsigned looptst)
{
    port.loop.loopcnt = static_cast<std::uint16_t>(looptst);
    unsigned long s1 = rtcclk();
    // The bare loop: the waits of the device programs add the clock's floor,
    // which would hide what the loop itself lasts.
    for (int i = 0; i < 1000; ++i)
        host::loop100ns(port.loop, port.verbose, 10000);
    unsigned long s2 = rtcclk();
    int s = elapsed_seconds(s1, s2);
    if (s >= 1)
        port.loop.loopcnt = static_cast<std::uint16_t>(looptst / static_cast<unsigned>(s));
    if (port.verbose > 1)
        std::printf("  ::   rtc clock: %d -> %d= %d  (loopcnt old=%u new=%u)\n", static_cast<int>(s1),
                    static_cast<int>(s2), s, looptst, port.loop.loopcnt);
    return s;
}

int calibrate(host::Port& port)
{
    std::printf(" Calibrating 100 ns delay loop please wait...\n");
    int s = looptest1(port, 0);
    if (s >= 2) {
        std::printf(
            " Measured %d seconds, so this a slow PC;\n"
            " sleep100ns() should only be a 'dummy' function call\n",
            s);
        port.loop.loopcnt = 0;
        return s;
    }
    for (unsigned trial = 1; s <= 3 && trial < 10000; trial *= 5) {
        std::printf(" Measured over < %u seconds, so trying with longer period, approx. %d..%d sec.\n",
                    static_cast<unsigned>(s + 1), s, s * 10 + 1);
        s = looptest1(port, trial);
    }
    return s;
}

void final_test(host::Port& port, int last_seconds)
{
    unsigned L = port.loop.loopcnt;
    if (port.verbose)
        std::printf(" loopcnt=%u\n", L);
    std::printf(" Mesured %d seconds, so final test should be approx. 10 seconds...\n", last_seconds);
    int s = looptest1(port, static_cast<std::uint16_t>(L * 10));
    std::printf(" Measured %d seconds with loopcnt=%u\n", s, L);
    std::printf(" Add \"loop = %u\" in lp_cfg before running cobrin/lorrix\n", L);
}

void loop_test(host::Port& port)
{
    host::set_loopcnt(port.loop, port.verbose);
    unsigned long s1 = rtcclk();
    unsigned L = port.loop.loopcnt;
    for (int i = 0; i < 10; ++i)
        looptest1(port, L);
    unsigned long s2 = rtcclk();
    std::printf(" Measured %u seconds with 10 x (loopcnt=%u)\n", static_cast<unsigned>(elapsed_seconds(s1, s2)), L);
}

void wait_test(host::Port& port)
{
    host::set_loopcnt(port.loop, port.verbose);
    unsigned long s1 = rtcclk();
    for (int i = 0; i < 500; ++i)
        host::usleep(port, 10000);
    unsigned long s2 = rtcclk();
    std::printf(" Measured %u seconds with 500 x ( 10000 usec)\n", static_cast<unsigned>(elapsed_seconds(s1, s2)));
}
