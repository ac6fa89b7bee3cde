// The suite's version, as every program's -V and --version print it.
#pragma once

namespace host {

inline constexpr const char* suite_version = "2.2b10";

}  // namespace host
