#include "device/verbosity.h"

#include "device/connection.h"
#include "device/i2c_master.h"
#include "host/verbose.h"

void more_verbose()
{
    verbose += 1;
    if (verbose > 1) {
        device_verbose += 1;
        i2c_debug += 1;
    }
}
