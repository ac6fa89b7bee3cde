/*
 * Loads an image file whole, hashes its bytes and turns its contents into a map from chip address
 * to a value and the line it came from. read_job_image sends a pictools image to its own reader
 * and both hex formats through read_hex_cells and add_record, which refuse a cell past the chip's
 * program memory or data EEPROM. config_word and image_checksum then work from that map and the
 * job's configuration word, without going back to the file.
 */
#include "pickline/job_image.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "eeprom/intel_hex.h"
#include "host/input_file.h"
#include "host/number_text.h"
#include "pickline/pictools_cells.h"
#include "pickline/sha256.h"

namespace {

using FilePtr = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

host::Result<std::string> file_bytes(const std::string& path)
{
    FilePtr f(host::open_input_file(path.c_str()), std::fclose);
    if (!f)
        return host::Failure{2, "cannot open the image " + path + ": " + std::strerror(errno)};
    std::string bytes;
    char buffer[65536];
    // fread gives 0 at the end and on an error alike, hence the ferror after the loop. The limit
    // is tested per block, so at most one block too many is held.
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, f.get())) != 0;) {
        bytes.append(buffer, got);
        if (bytes.size() > host::input_file_limit)
            return host::input_too_large(path);
    }
    if (std::ferror(f.get()))
        return host::input_unreadable(path, errno);
    return bytes;
}

// Where a cell of the chip's address space may stand: program memory, the
// configuration space (ID words, configuration words), the data EEPROM.
std::string outside_the_chip(const chip_info& chip, std::uint32_t address)
{
    // With prog_size 0x800, 0x7FF stands and 0x800 is refused. Addresses from id_address up to
    // data_address pass as configuration space.
    if (address < chip.pic.id_address && address >= chip.prog_size)
        return "program word " + host::hex_text(address) + " is past the chip's program memory, which ends at " +
               host::hex_text(chip.prog_size - 1u) + " (the " + part_name(chip) + " has " +
               std::to_string(chip.prog_size) + " words)";
    // The first test keeps the unsigned subtraction from wrapping. With data_address 0x2100 and
    // 128 bytes, 0x217F is the last to pass.
    if (address >= chip.pic.data_address && address - chip.pic.data_address >= chip.eeprom_size)
        return "data EEPROM byte " + std::to_string(address - chip.pic.data_address) + " is past the " +
               part_name(chip) + "'s " + std::to_string(chip.eeprom_size) + " bytes";
    return "";
}

// A PIC word needs both its bytes: a hex8 record at an odd byte address or of
// an odd count would land a byte off.
std::string half_words(const HexRecord& r)
{
    if (r.address % 2 != 0 || r.length % 2 != 0)
        return "data record at byte address " + host::hex_text(r.address) + " of " + std::to_string(r.length) +
               " bytes: a PIC word needs both its bytes (is this a PIC image? hex16 images take format = hex16)";
    return "";
}

host::Status add_record(const HexLine& line, ImageFormat format, const chip_info& chip, const std::string& name,
                        JobImage& image)
{
    const HexRecord& r = *line.record;
    const bool hex16 = format == ImageFormat::hex16;
    if (!hex16)
        if (std::string fault = half_words(r); !fault.empty())
            return input_refused(name, line.number, fault);
    // A hex8 record counts bytes and a hex16 one words: four bytes at hex8 address 0x0010 are
    // words 0x0008 and 0x0009. The halves are exact, since half_words has refused odd ones.
    const std::uint32_t base = hex16 ? r.address : r.address / 2u;
    const std::size_t count = hex16 ? r.length : r.length / 2u;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t first = r.data[2 * i], second = r.data[2 * i + 1];
        const std::uint32_t address = base + static_cast<std::uint32_t>(i);
        if (std::string fault = outside_the_chip(chip, address); !fault.empty())
            return input_refused(name, line.number, fault);
        // hex16 has the high byte first, hex8 the low one: 0x1683 stands as 16 83 in the first and
        // 83 16 in the second.
        std::uint16_t word = static_cast<std::uint16_t>(hex16 ? first * 256 + second : second * 256 + first);
        if (address >= chip.pic.data_address)
            word &= 0xFF;  // a data byte is its word's low byte, as the loader programs it
        image.cells[address] = {word, line.number};
    }
    return {};
}

host::Status read_hex_cells(const std::string& bytes, ImageFormat format, const chip_info& chip, JobImage& image)
{
    // Opened for reading only, so nothing is written through the const_cast; the stream reads from
    // that buffer and must not outlive it.
    FilePtr f(fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "r"), std::fclose);
    if (!f)
        return host::Failure{2, image.name + ": cannot be read: " + std::strerror(errno)};
    host::Result<std::vector<HexLine>> lines = read_hex_file(f.get(), image.name, format == ImageFormat::hex16 ? 2 : 1);
    if (!lines)
        return lines.error();
    for (const HexLine& line : *lines)
        if (line.record && line.record->type == HexType::data)
            if (host::Status added = add_record(line, format, chip, image.name, image); !added)
                return added;
    return {};
}

}  // namespace

host::Result<JobImage> read_job_image(const std::string& path, ImageFormat format, const chip_info& chip)
{
    host::Result<std::string> bytes = file_bytes(path);
    if (!bytes)
        return bytes.error();
    // The hash covers the file's raw bytes, so the same program with other line ends gets another
    // hash.
    JobImage image{path, {}, sha256_hex(*bytes)};
    // Turned away before fmemopen, which may fail on a size of 0 with a less helpful message.
    if (bytes->empty())
        return host::Failure{2, path + ": the image is empty; nothing was programmed"};
    host::Status read = format == ImageFormat::pictools ? read_pictools_cells(*bytes, chip, image)
                                                        : read_hex_cells(*bytes, format, chip, image);
    if (!read)
        return read.error();
    return image;
}

std::optional<std::uint16_t> config_word(const JobImage& image, const chip_info& chip,
                                         std::optional<std::uint16_t> config)
{
    if (config)
        return config;
    auto in_image = image.cells.find(chip.pic.config_address);
    if (in_image == image.cells.end())
        return std::nullopt;
    return in_image->second.value;
}

// Words absent from the image count as erased, 0x3FFF. A blank part of 0x400 words sums to
// 0xFFFC00; with config_bits 0x3FFF, no configuration word and no second one, 0x3FFF more makes
// 0x1003BFF, of which 0x3BFF is returned.
std::uint16_t image_checksum(const JobImage& image, const chip_info& chip, std::optional<std::uint16_t> config)
{
    std::uint32_t sum = 0;
    for (std::uint32_t address = 0; address < chip.prog_size; ++address) {
        auto cell = image.cells.find(address);
        sum += cell == image.cells.end() ? 0x3FFFu : cell->second.value & 0x3FFFu;
    }
    sum += config_word(image, chip, config).value_or(0x3FFF) & chip.pic.config_bits;
    if (chip.pic.config2_bits != 0) {
        auto config2 = image.cells.find(chip.pic.config_address + 1u);
        sum += (config2 == image.cells.end() ? 0x3FFFu : config2->second.value) & chip.pic.config2_bits;
    }
    return static_cast<std::uint16_t>(sum);
}
