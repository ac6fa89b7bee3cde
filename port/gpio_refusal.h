// Why a gpiochip or one of its lines could not be had, in words a user can act on.
#pragma once

#include <string>

#include "host/device_calls.h"
#include "host/gpio_lines.h"

namespace host {

// The chip itself: `err` from opening it. The chips there are are listed, and
// the group that owns the chip named when the answer is permission denied.
std::string gpio_chip_refused(const std::string& device, int err, DeviceCalls& calls);

// A line the chip does not have (`lines` of its own).
std::string gpio_no_such_line(const std::string& device, const GpioLine& line, int lines);

// A line that someone else holds, by the name it gave ("" when none).
std::string gpio_line_in_use(const std::string& device, const GpioLine& line, const std::string& consumer);

// Any other refusal of a line.
std::string gpio_line_refused(const std::string& device, const GpioLine& line, int err);

}  // namespace host
