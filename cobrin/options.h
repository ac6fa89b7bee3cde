// Reading numbers, fuse letters and file names from an option's argument.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "device/config_layout.h"
#include "host/result.h"

// Each takes `arg`, the cursor into the argument of the option being handled;
// shiftNum advances it. The number readers return their refusal (status 1, for
// usage() to end the run with: see usage_error).
//
// The next number of a list ("1,2,3,4" or "1 2 3 4"); each must be whole up to
// its comma, blank or the end ("3FF1" is refused, not read as 3).
host::Result<std::int32_t> shiftNum(const char*& arg, const char* what);
// The argument's one number: anything after it is refused too.
host::Result<std::int32_t> shiftOnlyNum(const char*& arg, const char* what);
// The letters' word for the row's layout (-C cwu); the numbered rows' bits when
// no row is given. A part of a layout of its own is refused (status 1).
host::Result<std::int32_t> shiftFuses(const char*& arg, const char* what,
                                      ConfigLayout layout = ConfigLayout::either_16x84);
// The refusal of the letters for `part` ("the PIC12F675").
std::string letters_refused(const std::string& part);
// What the numbered rows' -C word `word` does on each part they stand for, in one line.
std::string either_part_note(std::int32_t word);
// Opens the file the argument names ("-": standard input); `arg` stays on the
// name, which the loaders take (as host::input_name gives it) for their messages
// about the content. host::close_input_file closes it.
std::FILE* shiftFile(const char*& arg, const char* what);
