#include "support/board_setup.h"

#include "host/delay.h"
#include "host/verbose.h"
#include "pins/cfg_search.h"
#include "pins/lp_cfg.h"
#include "pins/lp_io.h"

namespace support {

void reset_settings()
{
    reset_config();
    reset_lpb();
    reset_cfg_search();
    host::reset_delays();
    verbose = 0;
}

int read_lp_cfg(const std::string& folder)
{
    cfg_file = folder + "/lp_cfg";
    return lpb_cfg_read(cfg_file.c_str(), config_name_count, config_names);
}

}  // namespace support
