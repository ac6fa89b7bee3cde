// Opening a file the user named for reading as text.
#pragma once

#include <cstdio>

namespace host {

// fopen for reading, except that a folder is refused as fopen would refuse a
// missing file: null, with errno EISDIR (reading a folder fails only later, and
// would look like an empty file).
std::FILE* open_input_file(const char* path);

}  // namespace host
