#include "sim/gpio_sim.h"

#include "host/fail.h"
#include "host/gpio_backend.h"
#include "sim/board_file.h"
#include "sim/fake_gpiochip.h"

namespace sim {

GpioSimBoard::GpioSimBoard(const std::string& device, std::unique_ptr<Board> board, int base,
                           const host::GpioLines& lines)
    : board_(std::move(board))
{
    host::OpenResult opened =
        host::open_gpio(device, base, lines, std::make_unique<FakeGpiochip>(*board_, base, lines));
    if (!opened.backend)
        host::fail(1, opened.refusal);
    gpio_ = std::move(opened.backend);
}

void GpioSimBoard::close()
{
    gpio_->close();
    board_->close();
}

std::unique_ptr<GpioSimBoard> open_gpio_board(const std::string& board_file, const HostSetup& host, int base,
                                              const host::GpioLines& lines)
{
    return std::make_unique<GpioSimBoard>("gpio-sim:" + board_file,
                                          std::make_unique<Board>(read_board_file(board_file, host), base), base,
                                          lines);
}

}  // namespace sim
