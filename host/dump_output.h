// A dump is written to standard output, usually redirected to a file: a full disk
// or a closed pipe must not leave an empty or cut file behind a run that says
// it succeeded.
#pragma once

namespace host {

// Everything written so far has reached standard output's file; otherwise
// "cannot write the dump: <reason>" and the run ends with status 2 (an open
// connection powers the target down on the way out).
void dump_written();
// At the very end: standard output is closed, and the close too must succeed.
void dump_closed();

}  // namespace host
