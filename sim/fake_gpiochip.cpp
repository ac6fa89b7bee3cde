#include "sim/fake_gpiochip.h"

#include <algorithm>
#include <cerrno>

namespace sim {

FakeGpiochip::FakeGpiochip(Board& board, const host::GpioLines& lines) : board_(board)
{
    for (const host::GpioLine& line : lines)
        offsets_.push_back(line.offset);
}

int FakeGpiochip::get_line(unsigned offset) { return offset < line_total ? 0 : -EINVAL; }

int FakeGpiochip::bit_of(unsigned offset) const
{
    return static_cast<int>(std::find(offsets_.begin(), offsets_.end(), offset) - offsets_.begin());
}

// Requested outputs drive their levels at once, as a kernel's request does.
int FakeGpiochip::request(const std::vector<unsigned>& offsets, host::LineRequest how, host::LineBias bias,
                          const std::string&, const std::vector<int>& levels)
{
    if (how == host::LineRequest::input)
        return 0;
    for (unsigned offset : offsets) {
        auto mask = static_cast<std::uint8_t>(1u << bit_of(offset));
        const bool floats = how == host::LineRequest::open_drain && bias != host::LineBias::pull_up;
        floating_ = floats ? (floating_ | mask) : (floating_ & ~mask);
    }
    return set_values(offsets, levels);
}

int FakeGpiochip::set_values(const std::vector<unsigned>& offsets, const std::vector<int>& values)
{
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        auto mask = static_cast<std::uint8_t>(1u << bit_of(offsets[i]));
        latch_ = values[i] ? (latch_ | mask) : (latch_ & ~mask);
    }
    board_.drive_pins(latch_);
    return 0;
}

int FakeGpiochip::get_values(const std::vector<unsigned>& offsets, std::vector<int>& values)
{
    std::uint8_t byte = board_.read_pins();
    // A released line that nothing pulls up reads low.
    if (!board_pull_up_)
        byte = static_cast<std::uint8_t>(byte & ~(floating_ & latch_));
    values.resize(offsets.size());
    for (std::size_t i = 0; i < offsets.size(); ++i)
        values[i] = (byte >> bit_of(offsets[i])) & 1;
    return 0;
}

}  // namespace sim
