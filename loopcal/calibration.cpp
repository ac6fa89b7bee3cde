#include "loopcal/calibration.h"

#include <cstdint>
#include <cstdio>

#include "host/delay.h"
#include "host/verbose.h"
#include "loopcal/rtc_clock.h"

using host::loopcnt;

int looptest1(unsigned looptst)
{
    loopcnt = static_cast<std::uint16_t>(looptst);
    unsigned long s1 = rtcclk();
    // The bare loop: the waits of the device programs add the clock's floor,
    // which would hide what the loop itself lasts.
    for (int i = 0; i < 1000; ++i)
        host::loop100ns(10000);
    unsigned long s2 = rtcclk();
    int s = elapsed_seconds(s1, s2);
    if (s >= 1)
        loopcnt = static_cast<std::uint16_t>(looptst / static_cast<unsigned>(s));
    if (verbose > 1)
        std::printf("  ::   rtc clock: %d -> %d= %d  (loopcnt old=%u new=%u)\n", static_cast<int>(s1),
                    static_cast<int>(s2), s, looptst, loopcnt);
    return s;
}

int calibrate()
{
    std::printf(" Calibrating 100 ns delay loop please wait...\n");
    int s = looptest1(0);
    if (s >= 2) {
        std::printf(
            " Measured %d seconds, so this a slow PC;\n"
            " sleep100ns() should only be a 'dummy' function call\n",
            s);
        loopcnt = 0;
        return s;
    }
    for (unsigned trial = 1; s <= 3 && trial < 10000; trial *= 5) {
        std::printf(" Measured over < %u seconds, so trying with longer period, approx. %d..%d sec.\n",
                    static_cast<unsigned>(s + 1), s, s * 10 + 1);
        s = looptest1(trial);
    }
    return s;
}

void final_test(int last_seconds)
{
    unsigned L = loopcnt;
    if (verbose)
        std::printf(" loopcnt=%u\n", L);
    std::printf(" Mesured %d seconds, so final test should be approx. 10 seconds...\n", last_seconds);
    int s = looptest1(static_cast<std::uint16_t>(L * 10));
    std::printf(" Measured %d seconds with loopcnt=%u\n", s, L);
    std::printf(" Add \"loop = %u\" in lp_cfg before running cobrin/lorrix\n", L);
}

void loop_test()
{
    host::set_loopcnt();
    unsigned long s1 = rtcclk();
    unsigned L = loopcnt;
    for (int i = 0; i < 10; ++i)
        looptest1(L);
    unsigned long s2 = rtcclk();
    std::printf(" Measured %u seconds with 10 x (loopcnt=%u)\n", static_cast<unsigned>(elapsed_seconds(s1, s2)), L);
}

void wait_test()
{
    host::set_loopcnt();
    unsigned long s1 = rtcclk();
    for (int i = 0; i < 500; ++i)
        host::usleep(10000);
    unsigned long s2 = rtcclk();
    std::printf(" Measured %u seconds with 500 x ( 10000 usec)\n", static_cast<unsigned>(elapsed_seconds(s1, s2)));
}
