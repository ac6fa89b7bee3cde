#include "sim/open_board.h"

#include "sim/board_file.h"
#include "sim/gpio_sim.h"

namespace sim {

std::unique_ptr<Board> open_board(const std::string& board_file, const HostSetup& host, int base)
{
    return std::make_unique<Board>(read_board_file(board_file, host), base);
}

Board* active_board(host::PortBackend& backend)
{
    if (auto* gpio = dynamic_cast<GpioSimBoard*>(&backend))
        return &gpio->board();
    return dynamic_cast<Board*>(&backend);
}

}  // namespace sim
