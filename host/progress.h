// One line on the error stream's terminal that says how far a long run has got:
// what is being done, done/total, percent, elapsed and remaining time. Drawn
// only on a terminal and without -v: scripts, pipes and traces see nothing of it.
// While it is up, every message written to the error stream (and to standard
// output, on the same terminal) takes it down first and so starts on a clean
// line; the next advance draws it again below.
#pragma once

namespace host {

// Starts a line for `total` steps of `unit` ("cells", "bytes"), unless the run
// traces (`verbose`, its -v).
void progress_begin(const char* what, long total, const char* unit, int verbose);
// `n` more steps done; redrawn a few times a second, and at every tenth.
void progress_advance(long n = 1);
// Takes the line off the terminal, for a message to be written; the next
// advance draws it again. Safe in a signal handler: it only calls write(2).
void progress_pause();
// The work is done: the line is cleared and forgotten.
void progress_end();
// Whether a line is being kept (a terminal, no -v, work begun).
bool progress_shown();

// The run writes a dump to standard output. When that is the error stream's
// terminal, no line is drawn from now on: it would fall among the records.
void progress_dumps_to_stdout();

}  // namespace host
