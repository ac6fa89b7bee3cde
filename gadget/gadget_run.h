// One run of the gadget: the board opened, the device on the bus, the control
// requests answered and the bulk endpoints served until a signal ends it.
#pragma once

#include <string>

#include "host/result.h"

namespace gadget {

struct RunOptions {
    std::string lp_cfg, board;
    std::string serial = "PW000001";
    std::string controller = "/dev/gadget/dummy_udc";
};

// `signals`: a signalfd for SIGTERM, SIGINT, SIGHUP (the end) and SIGUSR1 (a
// report). Ends with the report on standard output and the chip's image saved.
host::Status run(const RunOptions& options, int signals);

}  // namespace gadget
