// The 8250/16450 UART of a serial-port board, receiving what the target sends:
// the divisor latch and the line control set the bit rate, and each byte of the
// board file's serial_in arrives one frame after the one before, in board time.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "host/uart_registers.h"
#include "sim/chip.h"

namespace sim {

class Uart {
public:
    explicit Uart(std::vector<std::uint8_t> incoming) : incoming_(std::move(incoming)) {}

    // The receive buffer (divisor low), interrupt enable (divisor high) and line
    // status are the UART's own; the line control is shared with the board's
    // break line.
    static bool owns(int slot) { return slot == uart::rbr || slot == uart::ier || slot == uart::lsr; }

    void write(int slot, std::uint8_t byte, BoardTime now);
    std::uint8_t read(int slot);
    void time_passed(BoardTime now);

private:
    bool dlab() const;
    BoardTime frame_ns() const;

    std::vector<std::uint8_t> incoming_;
    std::size_t next_ = 0;                   // the next byte of incoming_ to arrive
    std::optional<BoardTime> next_arrival_;  // none until the UART is programmed
    std::uint8_t lcr_ = 0, ier_ = 0, rbr_ = 0;
    std::uint16_t divisor_ = 0;
    bool data_ready_ = false;
    bool overrun_ = false;
};

}  // namespace sim
