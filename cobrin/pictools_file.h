// A pictools file read and checked whole: a line per item, its kind in its
// first character.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "device/chip_table.h"
#include "host/result.h"

struct PicToolsLine {
    const std::string* file;  // as the user named it
    std::string text;
    int number;
    char kind;
    long value = 0;                    // T, A, B, P, U, W, C
    std::vector<std::uint16_t> words;  // I (four), D
};

// Every line of the file, or its first refusal (status 2), each found before
// anything is programmed: a line that does not parse, a file without one
// pictools line, D words past the chip's program memory or data EEPROM. The
// lines point at `name`, which must outlive them.
host::Result<std::vector<PicToolsLine>> read_pictools_file(const chip_info& chip, std::FILE* fp,
                                                           const std::string& name);
