// cobrin's usage routine and text.
#pragma once

#include <string>
#include <utility>

#include "host/result.h"

extern const char* const usagetxt;  // format with one %s: the invocation name

// "<the program as invoked>: <s>" (when s is given), the usage text (for a usage error, status
// 1: a file that cannot be opened is no fault of the command line), then the run
// ends with status n (host::end_run).
[[noreturn]] void usage(int n, const char* s);
[[noreturn]] inline void usage(int n, const std::string& s) { usage(n, s.c_str()); }

// A command line refused (status 1), returned to the caller that ends the run
// with usage(failure): the usage text follows the message, which host::fail
// would not write.
inline host::Failure usage_error(std::string message) { return {1, std::move(message)}; }
// As usage(status, message); an empty message has been said already.
[[noreturn]] inline void usage(const host::Failure& failure)
{
    usage(failure.status, failure.message.empty() ? nullptr : failure.message.c_str());
}
// The value, or the run ends with its refusal as usage() ends it.
template <typename T>
T or_usage(host::Result<T> result)
{
    if (!result)
        usage(result.error());
    return *std::move(result);
}
