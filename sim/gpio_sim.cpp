#include "sim/gpio_sim.h"

#include "sim/board_file.h"
#include "sim/fake_gpiochip.h"

namespace sim {

GpioSimBoard::GpioSimBoard(const std::string& device, std::unique_ptr<Board> board, int base,
                           const host::GpioLines& lines, const OpenGpio& open)
    : board_(std::move(board)),
      gpio_(open(device, std::make_unique<FakeGpiochip>(*board_, base, lines)))
{}

void GpioSimBoard::close()
{
    gpio_->close();
    board_->close();
}

std::unique_ptr<GpioSimBoard> open_gpio_board(const std::string& board_file, const HostSetup& host, int base,
                                              const host::GpioLines& lines, const OpenGpio& open)
{
    return std::make_unique<GpioSimBoard>(
        "gpio-sim:" + board_file, std::make_unique<Board>(read_board_file(board_file, host), base), base, lines, open);
}

}  // namespace sim
