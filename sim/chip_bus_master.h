// A bit-banging I2C master wired straight to one chip model: how a program in
// a PIC reaches the 24C16 on its own pins. Each line change takes 1 ns of board
// time, so a whole transfer fits between two of the host's port accesses.
#pragma once

#include <cstdint>

#include "sim/chip.h"

namespace sim {

class ChipBusMaster {
public:
    explicit ChipBusMaster(Chip& chip) : chip_(chip) {}

    // Brings the clock forward to `t` (never backwards).
    void at(BoardTime t) { t_ = t > t_ ? t : t_; }
    void power(bool on);

    void start();
    void stop();
    bool send(std::uint8_t byte);  // true when acknowledged
    std::uint8_t receive(bool ack);
    // Ends whatever transfer a restart interrupted: nine clocks with SDA
    // released, then a stop.
    void recover();

private:
    void set(bool scl, bool sda);
    bool wire() const { return sda_ && !chip_.pulls_data_low(); }

    Chip& chip_;
    Pins pins_{false, false, true, true};
    bool sda_ = true;
    BoardTime t_ = 0;
};

}  // namespace sim
