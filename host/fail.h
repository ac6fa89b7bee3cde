// Our own messages: "<program>: <what happened>"; fatal ones then end the run.
#pragma once

#include <string>

namespace host {

[[noreturn]] void fail(int status, const std::string& message);
// A message that does not end the run, in the same form.
void note(const std::string& message);

// How a run ends once it has said why: std::exit(status), unless a hook is set.
// A fuzz target sets one that throws, so that its next input runs in the same
// process; a hook that returns still ends the run.
using EndHook = void (*)(int status);
void set_end_hook(EndHook hook);  // null: std::exit again
[[noreturn]] void end_run(int status);

}  // namespace host
