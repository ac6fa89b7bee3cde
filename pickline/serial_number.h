// The serial number each chip is written with, as cells of the image's address
// space, and the check that the image leaves them free.
//
// Layouts (most significant part first everywhere):
//   ids     the four ID words at 0x2000-0x2003, nothing else in them:
//             binary  7 bits a word, in each word's low 7 bits: 0 to 2^28 - 1
//             bcd     two BCD digits a word (its low 8 bits): 8 digits
//             ascii   one digit character a word, leading zeros: 4 digits
//           serial_digits has no say: the four words fix the width.
//   retlw   program words 0x34NN (retlw NN), one a byte, from ADDR up, as
//           MPLAB's SQTP writes them; eeprom: the same bytes in the data EEPROM
//           from byte ADDR up (ADDR an offset 0 .. size-1, or 0x2100 + offset).
//           The bytes:
//             binary  serial_digits bytes (1-8, default 4) of the number
//             bcd     serial_digits BCD digits (1-16, default 8), packed two a
//                     byte; an odd count leaves the first byte's high digit 0
//             ascii   serial_digits digit characters (1-20), leading zeros;
//                     without serial_digits as many as the number has
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "device/chip_table.h"
#include "host/result.h"
#include "pickline/job_image.h"

enum class SerialPlace { none, ids, retlw, eeprom };
enum class SerialFormat { binary, bcd, ascii };

struct SerialSettings {
    SerialPlace place = SerialPlace::none;
    std::uint32_t address = 0;  // retlw: the first program word; eeprom: the first byte, as the job gives it
    std::uint64_t start = 1;
    std::uint64_t step = 1;
    SerialFormat format = SerialFormat::binary;
    std::optional<int> digits;
};

struct SerialCell {
    std::uint32_t address;
    std::uint16_t value;
    bool operator==(const SerialCell&) const = default;
};

// What is wrong with settings for `chip`, and the job key it is about
// ("serial", "serial_digits", "serial_start"), checked before the first chip:
// a width the layout does not take, cells past the chip's memory or on its
// calibration word, a start that does not fit.
struct SerialFault {
    const char* key;
    std::string what;
};
std::optional<SerialFault> serial_settings_fault(const SerialSettings& serial, const chip_info& chip);

// The cells that carry `number` on `chip`; a number that does not fit the
// layout, or cells past the chip's memory, are refused (status 2). None for
// SerialPlace::none.
host::Result<std::vector<SerialCell>> serial_cells(const SerialSettings& serial, const chip_info& chip,
                                                   std::uint64_t number);

// Whether the image leaves the serial cells to the serial number: a program
// word there not erased (0x3FFF), a data byte not 0xFF, is refused (status 2),
// naming the address and the image's line. ID words in the image are replaced:
// the note says so ("" when there is nothing to say), for the run to print.
host::Result<std::string> serial_clash_note(const std::vector<SerialCell>& cells, const JobImage& image,
                                            const chip_info& chip);
