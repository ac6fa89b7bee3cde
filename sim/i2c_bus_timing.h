// The bus timing a 24Cxx needs from its master, and which of the master's edges
// the chip therefore takes.
#pragma once

#include <optional>

#include "sim/chip.h"

namespace sim {

// The two speed classes of the 24Cxx data sheets: 400 kHz for the 5 V parts,
// 100 kHz for the low-voltage ones (and any part below its 400 kHz supply).
enum class I2cSpeed { khz100, khz400 };

// Minimum times between the master's line changes, in ns: for each, the longest
// that Atmel's, Microchip's and Xicor's AC characteristics give for the class.
struct I2cMinimums {
    BoardTime high;         // tHIGH: SCL high
    BoardTime low;          // tLOW: SCL low
    BoardTime start_setup;  // tSU.STA: SCL high before SDA falls
    BoardTime start_hold;   // tHD.STA: SDA low before SCL falls
    BoardTime stop_setup;   // tSU.STO: SCL high before SDA rises
    BoardTime bus_free;     // tBUF: from a STOP to the next START
};

const I2cMinimums& i2c_minimums(I2cSpeed speed);

// When SCL last rose and fell and when the last START and STOP were, and whether
// the master's next edge keeps to the minimums. An edge that comes too soon is
// not seen:
// - a clock pulse counts only when SCL was low at least tLOW before it rose and
//   then stays high at least tHIGH (a short low phase thus loses the pulse after it);
// - a START counts only after tSU.STA of SCL high and tBUF after the last STOP,
//   and only when SCL then stays high tHD.STA;
// - a STOP counts only after tSU.STO of SCL high.
// Without minimums every edge counts.
class I2cEdgeTimes {
public:
    explicit I2cEdgeTimes(std::optional<I2cMinimums> minimums) : minimums_(minimums) {}

    // Power-up: every phase begins now, and no STOP has been seen.
    void restart(BoardTime t);
    void scl_rose(BoardTime t) { rose_ = t; }
    void scl_fell(BoardTime t) { fell_ = t; }
    void start_seen(BoardTime t) { started_ = t; }
    void stop_seen(BoardTime t) { stopped_ = t; }
    BoardTime rose() const { return rose_; }

    // SCL falls at `t`, ending the pulse that began at the last rise.
    bool pulse_counts(BoardTime t) const;
    // SCL falls at `t` after the last START.
    bool start_held(BoardTime t) const;
    // SDA falls (START) or rises (STOP) at `t` while SCL is high.
    bool start_counts(BoardTime t) const;
    bool stop_counts(BoardTime t) const;

private:
    bool lasted(BoardTime from, BoardTime to, BoardTime I2cMinimums::*minimum) const;

    std::optional<I2cMinimums> minimums_;
    BoardTime rose_ = 0;
    BoardTime fell_ = 0;
    BoardTime started_ = 0;
    std::optional<BoardTime> stopped_;
};

}  // namespace sim
