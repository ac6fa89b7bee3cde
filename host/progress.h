// One line on the error stream's terminal that says how far a long run has got:
// what is being done, done/total, percent, elapsed and remaining time. Drawn
// only on a terminal and without -v: scripts, pipes and traces see nothing of it.
#pragma once

namespace host {

// Starts a line for `total` steps of `unit` ("cells", "bytes").
void progress_begin(const char* what, long total, const char* unit);
// `n` more steps done; redrawn a few times a second, and at every tenth.
void progress_advance(long n = 1);
// Takes the line off the terminal, for a message to be written; the next
// advance draws it again.
void progress_pause();
// The work is done: the line is cleared and forgotten.
void progress_end();
// Whether a line is being kept (a terminal, no -v, work begun).
bool progress_shown();

}  // namespace host
