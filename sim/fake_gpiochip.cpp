#include "sim/fake_gpiochip.h"


namespace sim {

FakeGpiochip::FakeGpiochip(Board& board, const host::GpioLines& lines, int line_count)
    : board_(board),
      lines_(static_cast<std::size_t>(line_count))
{
    for (const host::GpioLine& line : lines)
        offsets_.push_back(line.offset);
}

void FakeGpiochip::hold(unsigned offset, const std::string& consumer)
{
    lines_.at(offset).used = true;
    lines_.at(offset).consumer = consumer;
}

void FakeGpiochip::pull(unsigned offset, bool up)
{
    Line& line = lines_.at(offset);
    const int before = level(line);
    line.pulled_up = up;
    if (level(line) != before)
        for (unsigned wired : offsets_)
            if (wired == offset) {
                drive_board();
                return;
            }
}

// An emulated open-drain line is an input when it is 1: only a 0 drives it.
int FakeGpiochip::level(const Line& line) const
{
    using host::LineRequest;
    const bool driven = line.ours && (line.how == LineRequest::output ||
                                      (line.how == LineRequest::open_drain && line.value == 0));
    return driven ? line.value : static_cast<int>(line.pulled_up);
}

void FakeGpiochip::drive_board()
{
    std::uint8_t pins = 0;
    for (std::size_t bit = 0; bit < offsets_.size(); ++bit)
        if (has(offsets_[bit]) && level(lines_[offsets_[bit]]))
            pins = static_cast<std::uint8_t>(pins | (1u << bit));
    board_.drive_pins(pins);
}

// Requested outputs drive their levels at once, as a kernel's request does.
int FakeGpiochip::request(const std::vector<unsigned>& offsets, host::LineRequest how, host::LineBias bias,
                          const std::string& consumer, const std::vector<int>& levels)
{
    for (unsigned offset : offsets) {
        if (!has(offset))
            return -EINVAL;
        if (lines_[offset].used)
            return -EBUSY;
    }
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        Line& line = lines_[offsets[i]];
        line = {true, consumer, true, how, levels[i], line.pulled_up || bias == host::LineBias::pull_up};
    }
    if (how == host::LineRequest::input)
        return 0;
    drive_board();
    return 0;
}

int FakeGpiochip::set_values(const std::vector<unsigned>& offsets, const std::vector<int>& values)
{
    for (std::size_t i = 0; i < offsets.size(); ++i)
        if (has(offsets[i]) && lines_[offsets[i]].ours)
            lines_[offsets[i]].value = values[i] ? 1 : 0;
    drive_board();
    return 0;
}

int FakeGpiochip::get_values(const std::vector<unsigned>& offsets, std::vector<int>& values)
{
    const std::uint8_t byte = board_.read_pins();
    values.resize(offsets.size());
    for (std::size_t i = 0; i < offsets.size(); ++i)
        for (std::size_t bit = 0; bit < offsets_.size(); ++bit)
            if (offsets_[bit] == offsets[i])
                values[i] = (byte >> bit) & 1;
    return 0;
}

void FakeGpiochip::release(const std::vector<unsigned>& offsets)
{
    bool drove = false;
    for (unsigned offset : offsets)
        if (has(offset) && lines_[offset].ours) {
            drove = drove || lines_[offset].how != host::LineRequest::input;
            lines_[offset] = {false, "", false, host::LineRequest::input, 0, lines_[offset].pulled_up};
        }
    if (drove)
        drive_board();
}

}  // namespace sim
