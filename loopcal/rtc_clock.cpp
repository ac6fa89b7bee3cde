#include "loopcal/rtc_clock.h"

#include <ctime>

namespace {
constexpr int seconds_per_hour = 3600;
}

unsigned long rtcclk()
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return static_cast<unsigned long>(local.tm_min * 60 + local.tm_sec);
}

int elapsed_seconds(unsigned long s1, unsigned long s2)
{
    int s = static_cast<int>(s2) - static_cast<int>(s1);
    return s < 0 ? s + seconds_per_hour : s;
}
