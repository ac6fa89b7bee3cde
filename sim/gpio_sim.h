// "port = gpio-sim:FILE": the real GPIO backend, on a fake gpiochip wired to the
// simulated board FILE describes. Port accesses go through the backend; waits
// go to the board's virtual clock.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "host/backend.h"
#include "host/gpio_calls.h"
#include "host/gpio_lines.h"
#include "host/result.h"
#include "sim/board.h"

namespace sim {

// Opens the GPIO backend, named `device` in its messages, on the fake chip: the
// port layer's, which sits above the board and is not known to it. Its refusal
// is returned as the backend gives it.
using OpenGpio = std::function<host::Result<std::unique_ptr<host::PortBackend>>(const std::string& device,
                                                                                std::unique_ptr<host::GpioCalls> chip)>;

class GpioSimBoard final : public host::PortBackend {
public:
    // `gpio`: the backend open on the fake chip of `board`.
    GpioSimBoard(std::unique_ptr<Board> board, std::unique_ptr<host::PortBackend> gpio);

    void drive(host::LineMask levels, host::DriveHints hints) override { gpio_->drive(levels, hints); }
    host::LineMask sense() override { return gpio_->sense(); }
    bool busy_wait(std::uint64_t ns) override { return board_->busy_wait(ns); }
    void wait_ms(unsigned ms) override { board_->wait_ms(ms); }
    void wait_s(unsigned s) override { board_->wait_s(s); }
    void console_waits() override { board_->console_waits(); }
    std::uint64_t clock_ns() const override { return board_->clock_ns(); }
    void close() override;
    std::string close_failure() const override { return board_->close_failure(); }
    const host::Failure* failure() const override { return gpio_->failure(); }

    Board& board() { return *board_; }

private:
    std::unique_ptr<Board> board_;
    std::unique_ptr<host::PortBackend> gpio_;  // holds the fake chip, which holds the board
};

// A board that cannot be opened is refused as open_board refuses it, a fake
// chip the backend cannot open as the backend refuses it.
host::Result<std::unique_ptr<GpioSimBoard>> open_gpio_board(const std::string& board_file, const HostSetup& host,
                                                            int base, const host::GpioLines& lines,
                                                            const OpenGpio& open);

}  // namespace sim
