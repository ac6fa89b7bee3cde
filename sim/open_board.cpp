#include "sim/open_board.h"

#include "sim/board_file.h"
#include "sim/gpio_sim.h"

namespace sim {

HostSetup host_setup(const ::Wiring& w)
{
    return {w.power, w.mclr, w.clock, w.data, w.clock_f, w.data_f, w.no_power_C4C8 > 0, w.gpio_lines};
}

host::Result<std::unique_ptr<Board>> open_board(const std::string& board_file, const HostSetup& host, int base)
{
    host::Result<BoardConfig> config = read_board_file(board_file, host);
    if (!config)
        return config.error();
    return Board::open(*config, base);
}

Board* active_board(host::PortBackend& backend)
{
    if (auto* gpio = dynamic_cast<GpioSimBoard*>(&backend))
        return &gpio->board();
    return dynamic_cast<Board*>(&backend);
}

}  // namespace sim
