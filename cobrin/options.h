// Reading numbers, fuse letters and file names from an option's argument.
#pragma once

#include <cstdint>
#include <cstdio>

// Cursor into the argument of the option being handled; shiftNum advances it.
extern const char* loptarg;

std::int32_t shiftNum(const char* what);
std::int32_t shiftFuses(const char* what);
// Opens the file the argument names; loptarg stays on the name, which the
// loaders take for their messages about the content.
std::FILE* shiftFile(const char* what);
