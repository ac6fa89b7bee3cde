#include "sim/i2c_bus_timing.h"

namespace sim {

namespace {

// The 100 kHz stop setup is 4.0 us for Microchip's 24AA16 and 24C65, 4.7 us for
// Atmel's AT24C16 and Xicor's X24C08; tLOW and tBUF at 400 kHz are 1.2 us at
// Atmel, 1.3 us at Microchip.
constexpr I2cMinimums khz100{4000, 4700, 4700, 4000, 4700, 4700};
constexpr I2cMinimums khz400{600, 1300, 600, 600, 600, 1300};

}  // namespace

const I2cMinimums& i2c_minimums(I2cSpeed speed) { return speed == I2cSpeed::khz100 ? khz100 : khz400; }

void I2cEdgeTimes::restart(BoardTime t)
{
    rose_ = fell_ = started_ = t;
    stopped_.reset();
}

bool I2cEdgeTimes::lasted(BoardTime from, BoardTime to, BoardTime I2cMinimums::*minimum) const
{
    return !minimums_ || to - from >= (*minimums_).*minimum;
}

bool I2cEdgeTimes::pulse_counts(BoardTime t) const
{
    return lasted(fell_, rose_, &I2cMinimums::low) && lasted(rose_, t, &I2cMinimums::high);
}

bool I2cEdgeTimes::start_held(BoardTime t) const { return lasted(started_, t, &I2cMinimums::start_hold); }

bool I2cEdgeTimes::start_counts(BoardTime t) const
{
    return lasted(rose_, t, &I2cMinimums::start_setup) && (!stopped_ || lasted(*stopped_, t, &I2cMinimums::bus_free));
}

bool I2cEdgeTimes::stop_counts(BoardTime t) const { return lasted(rose_, t, &I2cMinimums::stop_setup); }

}  // namespace sim
