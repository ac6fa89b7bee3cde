// The -v of cobrin, lorrix and tavrel.
#pragma once

#include "device/programmer.h"

// One more -v: the front end's verbosity rises, and from the second on the
// device core's traces and the I2C traces too.
void more_verbose(Programmer& p);
