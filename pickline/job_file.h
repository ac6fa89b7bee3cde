// The job file: what a production line programs, and where it keeps its count
// and its log. lp_cfg's style: "keyword = value" lines, "#" comments (also
// after a value), blank lines, CR LF line ends.
//
//   image = firmware.hex        required
//   format = hex8               hex8 (default) | hex16 | pictools
//   chip = 16f628a              required: a PIC part as -T takes it
//   config = 0x3F18             the configuration word in place of the image's
//   erase = yes                 yes | no (default yes)
//   verify = yes                yes | no (default yes)
//   serial = ids                ids | retlw ADDR | eeprom ADDR | none (default)
//   serial_start = 1000         default 1
//   serial_step = 1             default 1
//   serial_format = bcd         binary (default) | bcd | ascii
//   serial_digits = 4           see serial_number.h
//   counter = line.count        required with a serial number
//   log = line.jsonl            required
//   boards = lp_cfg.a lp_cfg.b  required: one or more lp_cfg files
//
// Files are named relative to the job file's folder (an absolute path stays as
// it is); a path holds no blank and no "#". Numbers are decimal, or hex after 0x.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/result.h"
#include "pickline/job_image.h"
#include "pickline/serial_number.h"

struct JobBoard {
    std::string named;  // as the job file names it (the log's "board")
    std::string path;   // to open
};

struct Job {
    std::string file;   // the job file, as named
    std::string image;  // paths resolved against the job file's folder
    ImageFormat format = ImageFormat::hex8;
    int chip_row = 0;  // in device/chip_table.h's chips
    std::optional<std::uint16_t> config;
    bool erase = true;
    bool verify = true;
    SerialSettings serial;
    std::string counter;  // "" without a serial number
    std::string log;
    std::vector<JobBoard> boards;
};

// Reads the job file and checks it whole; the first mistake refuses it as
// "FILE:LINE: what is wrong" (or "FILE: ..." for a keyword missing), status 2:
// an unknown keyword (naming the nearest known one), a keyword given twice, a
// value the keyword does not take, a serial number that does not fit its place
// or its first number. The image is not read here.
host::Result<Job> read_job_file(const std::string& path);
