// Our own fatal messages: "<program>: <what happened>", then exit.
#pragma once

#include <string>

namespace host {

[[noreturn]] void fail(int status, const std::string& message);

}  // namespace host
