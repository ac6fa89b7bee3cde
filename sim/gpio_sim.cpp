#include "sim/gpio_sim.h"

#include "sim/fake_gpiochip.h"
#include "sim/open_board.h"

namespace sim {

GpioSimBoard::GpioSimBoard(const std::string& device, std::unique_ptr<Board> board, const host::GpioLines& lines,
                           const OpenGpio& open)
    : board_(std::move(board)),
      gpio_(open(device, std::make_unique<FakeGpiochip>(*board_, lines)))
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
    return std::make_unique<GpioSimBoard>("gpio-sim:" + board_file, std::move(*board), lines, open);
}

}  // namespace sim
