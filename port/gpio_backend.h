// Linux GPIO lines (/dev/gpiochipN, a Raspberry Pi's header, say) as the port's
// lines: port line i is line i of `lines`.
#pragma once

#include <memory>
#include <string>

#include "host/device_calls.h"
#include "host/gpio_calls.h"
#include "host/gpio_lines.h"
#include "port/device_refusal.h"

namespace host {

// Requests the lines that have a role, with the program's name as consumer:
// push-pull outputs, open-drain outputs and inputs each as one group, since a
// request sets how all its lines work and values go in one call per request.
// A chip or a line that cannot be had is refused with what to do; `calls`
// names the chip's group. The open-drain group asks for the chip's pull-up;
// without one, at `verbose`, it says so.
OpenResult open_gpio(const std::string& device, const GpioLines& lines, std::unique_ptr<GpioCalls> gpio,
                     DeviceCalls& calls = system_calls(), int verbose = 0);

}  // namespace host
