// One chip of the job, on a board whose connection is open and whose socket
// holds the job's part: the image with the chip's serial number, erased first
// and verified as the job says, then powered down. What it found and did is
// the chip log's record.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "device/programmer.h"
#include "pickline/chip_log.h"
#include "pickline/chip_look.h"
#include "pickline/job_file.h"
#include "pickline/job_image.h"

// What every chip of the job shares: read and checked once, before any board opens.
struct JobWork {
    Job job;
    JobImage image;
    const chip_info* part = nullptr;
    std::uint16_t image_sum = 0;
    std::optional<std::uint16_t> config;  // the word each chip gets, if any
};

// A record with what every line of this board and chip has: time, board, what
// the look found. The rest is filled in by the run, or says why there was none.
ChipRecord chip_record(const JobWork& work, const std::string& board, const SocketLook& look);

// A job that does not erase first cannot program a code-protected chip: it is
// found before the chip is handed a number (one power-up, then powered down).
bool is_code_protected(Programmer& p, const JobWork& work);

// Programs the chip; a serial number that does not fit is the job's failure
// (status 2), which stops the line.
host::Result<ChipRecord> program_chip(Programmer& p, const JobWork& work, const std::string& board,
                                      const SocketLook& look, std::optional<std::uint64_t> serial);
