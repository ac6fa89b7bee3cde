// The real gpiochip, through libgpiod (its 1.6 API).
#pragma once

#include <memory>

#include "host/gpio_calls.h"

namespace host {

std::unique_ptr<GpioCalls> libgpiod_calls();

}  // namespace host
