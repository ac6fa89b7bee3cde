// Reading numbers, fuse letters and file names from an option's argument.
#pragma once

#include <cstdint>
#include <cstdio>

// Cursor into the argument of the option being handled; shiftNum advances it.
extern const char* loptarg;

std::int32_t shiftNum(const char* what);
std::int32_t shiftFuses(const char* what);
std::FILE* shiftFile(const char* what);
