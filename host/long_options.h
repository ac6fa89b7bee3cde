// "--help" or "--version" anywhere on the command line (the first of them
// counts): the usage text or the version line on standard output, status 0.
// Answered before lp_cfg is looked for, so that they work in any folder; the
// single-letter scanner would take them for the letters "-", "h", "e", ...
#pragma once

#include <optional>

namespace host {

// `usage_format` has one %s, the program's name as it was invoked. Once one of
// them is answered, the status main returns: 0, or 2 when standard output
// could not take the answer. Nothing when neither was asked for.
[[nodiscard]] std::optional<int> answer_long_options(int argc, char* const argv[], const char* usage_format);

}  // namespace host
