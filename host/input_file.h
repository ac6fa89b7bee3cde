// Opening a file the user named for reading as text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace host {

// No image of these chips comes near this as text: a larger input (/dev/zero,
// a disk image named by mistake) is refused rather than read until memory ends.
constexpr std::size_t input_file_limit = 16u << 20;

// fopen for reading, except that a folder is refused as fopen would refuse a
// missing file: null, with errno EISDIR (reading a folder fails only later, and
// would look like an empty file).
std::FILE* open_input_file(const char* path);

// Reads the input's next line with its line end, at most `longest` characters (a
// longer line comes as several). `total` counts the file's bytes: past
// input_file_limit the run ends (input_too_large). False at the end of the file.
bool read_input_line(std::FILE* fp, std::string& line, std::size_t& total, const std::string& name,
                     std::size_t longest = SIZE_MAX);

// The end of a run whose input file could not be read to its end, or is larger
// than input_file_limit (status 2).
[[noreturn]] void input_unreadable(const std::string& name, int err);
[[noreturn]] void input_too_large(const std::string& name);

}  // namespace host
