// Our own messages: "<program>: <what happened>"; fatal ones then exit.
#pragma once

#include <string>

namespace host {

[[noreturn]] void fail(int status, const std::string& message);
// A message that does not end the run, in the same form.
void note(const std::string& message);

}  // namespace host
