// The image a job programs, read whole once: every cell it names in the chip's
// address space (program words, ID words at 0x2000, the configuration word at
// 0x2007 and any after it, data EEPROM bytes at 0x2100 up), each with the file
// line it came from; its checksum and the SHA-256 of its bytes.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "device/chip_table.h"
#include "host/result.h"

enum class ImageFormat { hex8, hex16, pictools };

struct ImageCell {
    std::uint16_t value;
    int line;  // of the image file
};

struct JobImage {
    std::string name;  // the file, for messages
    std::map<std::uint32_t, ImageCell> cells;
    std::string sha256;  // of the file's bytes, 64 hex digits
};

// Reads and checks the image as cobrin's loaders would for `chip` (a record
// past the chip's memory, half a word in hex8, a pictools file for a part it
// cannot describe are refused, status 2 but the last, 1), before anything is
// programmed. A cell named twice takes the file's last value, as the loaders
// would program it.
host::Result<JobImage> read_job_image(const std::string& path, ImageFormat format, const chip_info& chip);

// The checksum as MPLAB shows it for a part without code protection: the 16-bit
// sum of every program word (erased: 0x3FFF) and of the configuration word's
// own bits (the row's config_bits), and of CONFIG2's on a part that has one.
// `config` is the job's word in place of the image's; without either the word
// is erased.
std::uint16_t image_checksum(const JobImage& image, const chip_info& chip, std::optional<std::uint16_t> config);

// The configuration word a chip gets: `config`, else the image's, if any.
std::optional<std::uint16_t> config_word(const JobImage& image, const chip_info& chip,
                                         std::optional<std::uint16_t> config);
