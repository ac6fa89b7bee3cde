// The few libgpiod calls the GPIO backend makes, behind one interface so that
// tests and the simulated board can stand in for a gpiochip and see what would
// have reached it. One object speaks to one chip.
#pragma once

#include <string>
#include <vector>

namespace host {

// How a line is requested. An open-drain output is driven low or released, and
// reading it gives the wire: one pin that is a data line and its read-back.
enum class LineRequest { input, output, open_drain };
// The line's own resistor, where the chip has one: an open-drain data line
// released by both ends then reads high without the board's.
enum class LineBias { as_is, pull_up };

class GpioCalls {
public:
    virtual ~GpioCalls() = default;

    // Each returns 0 (or what it says) when it succeeds, -errno when it fails.
    virtual int open_chip(const std::string& path) = 0;
    virtual int line_count() = 0;
    virtual int get_line(unsigned offset) = 0;  // -EINVAL: the chip has no such line
    // Whether someone holds a line got, and the name it gave ("" when none).
    virtual bool is_used(unsigned offset) = 0;
    virtual std::string consumer(unsigned offset) = 0;
    // The lines are requested together: their values then go in one call each
    // way, in the order given here. Outputs start at `levels`. A chip or kernel
    // that cannot set a bias refuses the request (-EINVAL, -EOPNOTSUPP).
    virtual int request(const std::vector<unsigned>& offsets, LineRequest how, LineBias bias,
                        const std::string& consumer, const std::vector<int>& levels) = 0;
    virtual int set_values(const std::vector<unsigned>& offsets, const std::vector<int>& values) = 0;
    virtual int get_values(const std::vector<unsigned>& offsets, std::vector<int>& values) = 0;
    virtual void release(const std::vector<unsigned>& offsets) = 0;
    virtual void close_chip() = 0;
};

}  // namespace host
