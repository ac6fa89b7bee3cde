// A gpiochip wired to the simulated board: each output line drives the board's
// pin it stands for (the i-th line lp_cfg names is bit i of its bit-bang
// slot), each input line reads the board's sense line there. Every value call
// is one access of the board, as each is one ioctl on a real chip.
#pragma once

#include <string>
#include <vector>

#include "host/gpio_calls.h"
#include "host/gpio_lines.h"
#include "sim/board.h"

namespace sim {

class FakeGpiochip final : public host::GpioCalls {
public:
    FakeGpiochip(Board& board, const host::GpioLines& lines);

    int open_chip(const std::string&) override { return 0; }
    int line_count() override { return line_total; }
    int get_line(unsigned offset) override;
    bool is_used(unsigned) override { return false; }
    std::string consumer(unsigned) override { return ""; }
    int request(const std::vector<unsigned>& offsets, host::LineRequest how, host::LineBias bias,
                const std::string&, const std::vector<int>& levels) override;

    // A board without a pull-up of its own on its data line: an open-drain line
    // released then reads high only with the chip's pull-up.
    void board_pulls_up(bool pulls) { board_pull_up_ = pulls; }
    int set_values(const std::vector<unsigned>& offsets, const std::vector<int>& values) override;
    int get_values(const std::vector<unsigned>& offsets, std::vector<int>& values) override;
    void release(const std::vector<unsigned>&) override {}
    void close_chip() override {}

private:
    static constexpr int line_total = 512;  // as many as lp_cfg can name

    int bit_of(unsigned offset) const;

    Board& board_;
    std::vector<unsigned> offsets_;  // by bit
    std::uint8_t latch_ = 0;
    std::uint8_t floating_ = 0;  // open-drain lines requested without a pull-up, by bit
    bool board_pull_up_ = true;
};

}  // namespace sim
