// A dump is written to standard output, usually redirected to a file: a full disk
// or a closed pipe must not leave an empty or cut file behind a run that says
// it succeeded.
#pragma once

#include "host/result.h"

namespace host {

// Everything written so far has reached standard output's file; otherwise the
// failure "cannot write the dump: <reason>" (status 2; ending the run with it
// powers an open connection's target down on the way out).
Status dump_written();
// At the very end: standard output is closed, and the close too must succeed.
Status dump_closed();

}  // namespace host
