// cobrin's usage routine and text.
#pragma once

#include <string>

extern const char* const usagetxt;  // format with one %s: the invocation name

// "<the program as invoked>: <s>" (when s is given), the usage text (for a usage error, status
// 1: a file that cannot be opened is no fault of the command line), then the run
// ends with status n (host::end_run).
[[noreturn]] void usage(int n, const char* s);
[[noreturn]] inline void usage(int n, const std::string& s) { usage(n, s.c_str()); }
