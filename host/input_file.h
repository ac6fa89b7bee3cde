// Opening a file the user named for reading as text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "host/getopt_scan.h"
#include "host/result.h"

namespace host {

// No image of these chips comes near this as text: a larger input (/dev/zero,
// a disk image named by mistake) is refused rather than read until memory ends.
constexpr std::size_t input_file_limit = 16u << 20;

// "-" names standard input, as the dumps go to standard output: lorrix -a |
// ssh host cobrin -x - copies a chip without a file between.
bool names_standard_input(const char* path);
// The input as messages name it ("standard input line 3: ...").
std::string input_name(const char* path);

// fopen for reading, except that a folder is refused as fopen would refuse a
// missing file: null, with errno EISDIR (reading a folder fails only later, and
// would look like an empty file).
std::FILE* open_input_file(const char* path);
// A file named on the command line: as open_input_file, except that "-" gives
// stdin (a folder given as standard input refused likewise).
std::FILE* open_named_input(const char* name);
// fclose, except that stdin stays open: closing it would free descriptor 0 for
// the next file opened, which would then pass for standard input.
void close_input_file(std::FILE* f);

// How many of the options with a letter of `file_letters` name standard input.
// It holds one file: a second "-" would find its end, and by then the first
// load has written the chip, so the programs refuse it before the board opens.
int standard_input_uses(const FirstScan& scan, const char* file_letters);
// Whether descriptor 0 is open: when it is closed, the first file the run opens
// (the port, a board's image) takes it, and "-" would read that instead.
bool standard_input_open();

// Reads the input's next line with its line end, at most `longest` characters (a
// longer line comes as several). `total` counts the file's bytes: past
// input_file_limit the read fails (input_too_large). False at the end of the file.
Result<bool> read_input_line(std::FILE* fp, std::string& line, std::size_t& total, const std::string& name,
                             std::size_t longest = SIZE_MAX);

// The failure of an input file that could not be read to its end, or is larger
// than input_file_limit (status 2).
Failure input_unreadable(const std::string& name, int err);
Failure input_too_large(const std::string& name);

}  // namespace host
