/*
 * Merges the job's image, one chip's serial cells and the configuration word into one map from
 * address to value, then writes that map as hex text in memory. The map's address order is what
 * lets the writer find consecutive runs in a single pass. Nothing is kept between calls, so each
 * chip's text starts again from the unchanged image.
 */
#include "pickline/patched_image.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

#include "eeprom/intel_hex.h"

namespace {

constexpr std::size_t words_a_record = 8;

std::map<std::uint32_t, std::uint16_t> patched_cells(const JobImage& image, const chip_info& chip,
                                                     const std::vector<SerialCell>& serial,
                                                     std::optional<std::uint16_t> config)
{
    std::map<std::uint32_t, std::uint16_t> cells;
    for (const auto& [address, cell] : image.cells)
        cells[address] = cell.value;
    // The order of these steps settles who wins: serial cells replace the image's, and a given
    // configuration word replaces both. Without one, the image's own word stays.
    for (const SerialCell& cell : serial)
        cells[cell.address] = cell.value;
    if (config)
        cells[chip.pic.config_address] = *config;
    return cells;
}

// Runs of consecutive addresses, each cut to records of words_a_record.
void write_records(std::FILE* out, const std::map<std::uint32_t, std::uint16_t>& cells)
{
    std::vector<std::uint16_t> words;
    std::uint32_t base = 0;
    auto flush = [&] {
        if (!words.empty())
            write_hex_record(out, static_cast<int>(words.size()), static_cast<int>(base), words.data(), format_hex16);
        words.clear();
    };
    for (const auto& [address, value] : cells) {
        // A gap or a full record closes the current one. Cells 0x00-0x09 and 0x20 give records of
        // 8 words at 0x00, 2 at 0x08 and 1 at 0x20.
        if (!words.empty() && (address != base + words.size() || words.size() == words_a_record))
            flush();
        if (words.empty())
            base = address;
        words.push_back(value);
    }
    // The last record has no following cell to close it; with no cells this writes nothing.
    flush();
}

}  // namespace

std::string patched_hex16(const JobImage& image, const chip_info& chip, const std::vector<SerialCell>& serial,
                          std::optional<std::uint16_t> config)
{
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&text, &size);
    if (!out)
        throw std::bad_alloc();
    write_records(out, patched_cells(image, chip, serial, config));
    std::fputs(":00000001FF\n", out);
    // The stream must be closed before `text` and `size` are read, as closing is what brings them
    // up to date. The buffer is then ours to free.
    std::fclose(out);
    std::string hex(text, size);
    std::free(text);
    return hex;
}
