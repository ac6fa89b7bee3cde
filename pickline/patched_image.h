// One chip's image: the job's image with the chip's serial cells (and the
// job's configuration word) in place, as hex16 text for cobrin's loader
// (programIntel with format_hex16, reading it through fmemopen).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pickline/job_image.h"
#include "pickline/serial_number.h"

// Every cell of the image, the serial cells over them, `config` (when given)
// at the chip's configuration word; data records of up to 8 words in address
// order, then the end record.
std::string patched_hex16(const JobImage& image, const chip_info& chip, const std::vector<SerialCell>& serial,
                          std::optional<std::uint16_t> config);
