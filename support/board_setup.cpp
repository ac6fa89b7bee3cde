#include "support/board_setup.h"

#include "pins/line_state.h"
#include "pins/lp_cfg.h"

namespace support {

int read_lp_cfg(const std::string& folder, Wiring& wiring, LineState& lines)
{
    host::Result<int> read = lpb_cfg_read((folder + "/lp_cfg").c_str(), wiring);
    if (!read) {
        host::note(read.error().message);
        return read.error().status;
    }
    if (*read == 0)
        use_wiring(&lines, wiring);
    return *read;
}

}  // namespace support
