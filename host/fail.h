// Our own messages: "<program>: <what happened>"; fatal ones then end the run.
#pragma once

#include <string>

namespace host {

[[noreturn]] void fail(int status, const std::string& message);
// A message that does not end the run, in the same form.
void note(const std::string& message);

// How a run ends once it has said why: std::exit(status).
[[noreturn]] void end_run(int status);

}  // namespace host
