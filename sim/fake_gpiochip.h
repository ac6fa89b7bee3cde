// A gpiochip wired to the simulated board: each output line drives the board's
// pin it stands for (the i-th line lp_cfg names is bit i of its bit-bang
// slot), each input line reads the board's sense line there. Every value call
// is one access of the board, as each is one ioctl on a real chip.
//
// It keeps what a kernel's chip keeps: how many lines it has, who holds each,
// and each line's pull. A line nobody drives (never requested, released, an
// input, or an open-drain line let go) is at its pull: low unless pulled up.
#pragma once

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "host/gpio_calls.h"
#include "host/gpio_lines.h"
#include "sim/board.h"

namespace sim {

// A Raspberry Pi 3 or 4's gpiochip0 (bcm2835), the chip of the README's wiring.
constexpr int pi_gpio_lines = 54;

class FakeGpiochip final : public host::GpioCalls {
public:
    FakeGpiochip(Board& board, const host::GpioLines& lines, int line_count = pi_gpio_lines);

    int open_chip(const std::string&) override { return 0; }
    int line_count() override { return static_cast<int>(lines_.size()); }
    int get_line(unsigned offset) override { return has(offset) ? 0 : -EINVAL; }
    bool is_used(unsigned offset) override { return has(offset) && lines_[offset].used; }
    std::string consumer(unsigned offset) override { return has(offset) ? lines_[offset].consumer : ""; }
    // A line held already is refused (-EBUSY); a pull-up bias becomes the line's pull.
    int request(const std::vector<unsigned>& offsets, host::LineRequest how, host::LineBias bias,
                const std::string& consumer, const std::vector<int>& levels) override;
    int set_values(const std::vector<unsigned>& offsets, const std::vector<int>& values) override;
    int get_values(const std::vector<unsigned>& offsets, std::vector<int>& values) override;
    // The lines go back to their pulls.
    void release(const std::vector<unsigned>& offsets) override;
    void close_chip() override {}

    // Another program (or a kernel driver) holds the line, by this name.
    void hold(unsigned offset, const std::string& consumer);
    // The pull a board's resistor (or gpio-sim's sysfs) gives the line.
    void pull(unsigned offset, bool up);

private:
    struct Line {
        bool used = false;
        std::string consumer;
        bool ours = false;  // requested through this object, and driven by it unless an input
        host::LineRequest how = host::LineRequest::input;
        int value = 0;
        bool pulled_up = false;
    };

    bool has(unsigned offset) const { return offset < lines_.size(); }
    int level(const Line& line) const;
    void drive_board();

    Board& board_;
    std::vector<unsigned> offsets_;  // by bit
    std::vector<Line> lines_;        // by offset
};

}  // namespace sim
