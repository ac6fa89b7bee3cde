#include "sim/gpio_sim.h"

#include "sim/fake_gpiochip.h"
#include "sim/open_board.h"

namespace sim {

GpioSimBoard::GpioSimBoard(std::unique_ptr<Board> board, std::unique_ptr<host::PortBackend> gpio)
    : board_(std::move(board)),
      gpio_(std::move(gpio))
{}

void GpioSimBoard::close()
{
    gpio_->close();
    board_->close();
}

host::Result<std::unique_ptr<GpioSimBoard>> open_gpio_board(const std::string& board_file, const HostSetup& host,
                                                            int base, const host::GpioLines& lines,
                                                            const OpenGpio& open)
{
    host::Result<std::unique_ptr<Board>> board = open_board(board_file, host, base);
    if (!board)
        return board.error();
    auto chip = std::make_unique<FakeGpiochip>(**board, lines);
    // A board holds each line it is wired to at its off level while no one
    // drives it: an inverted switch is pulled up.
    for (const host::GpioLine& line : lines)
        if (line.rest && line.offset < pi_gpio_lines)
            chip->pull(line.offset, true);
    host::Result<std::unique_ptr<host::PortBackend>> gpio = open("gpio-sim:" + board_file, std::move(chip));
    if (!gpio)
        return gpio.error();
    return std::make_unique<GpioSimBoard>(std::move(*board), std::move(*gpio));
}

}  // namespace sim
