#include "device/verbosity.h"

#include "host/verbose.h"

void more_verbose(Programmer& p)
{
    verbose += 1;
    if (verbose > 1) {
        p.device_verbose += 1;
        p.i2c_debug += 1;
    }
}
