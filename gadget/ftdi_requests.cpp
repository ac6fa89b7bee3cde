#include "gadget/ftdi_requests.h"

namespace gadget {

namespace {

constexpr std::uint32_t base_rate = 3'000'000;

// The eighths each fraction code stands for: FTDI's codes are not in order.
constexpr std::uint32_t eighths[8] = {0, 4, 2, 1, 3, 5, 6, 7};

}  // namespace

std::uint32_t divisor_rate(std::uint16_t value, std::uint16_t index)
{
    std::uint32_t whole = value & 0x3FFFu;
    std::uint32_t code = (value >> 14) | ((index & 1u) << 2);
    if (whole == 0 && code == 0)
        return base_rate;
    if (whole == 1 && code == 0)
        return 2'000'000;
    std::uint32_t divisor8 = whole * 8 + eighths[code];
    return static_cast<std::uint32_t>((static_cast<std::uint64_t>(base_rate) * 8 + divisor8 / 2) / divisor8);
}

}  // namespace gadget
