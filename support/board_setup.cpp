#include "support/board_setup.h"

#include "host/delay.h"
#include "host/verbose.h"
#include "pins/lp_cfg.h"
#include "pins/lp_io.h"

namespace support {

void reset_settings()
{
    reset_lpb();
    host::reset_delays();
    verbose = 0;
}

int read_lp_cfg(const std::string& folder, Wiring& wiring)
{
    int read = lpb_cfg_read((folder + "/lp_cfg").c_str(), wiring);
    if (read == 0)
        use_wiring(wiring);
    return read;
}

}  // namespace support
