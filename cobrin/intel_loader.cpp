// Programming a PIC from an Intel hex file (hex8 or hex16).
#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

#include "cobrin/config_option.h"
#include "cobrin/loaders.h"
#include "cobrin/options.h"
#include "device/chip_table.h"
#include "device/pic_blocks.h"
#include "device/pic_driver.h"
#include "host/progress.h"

namespace {

constexpr int max_words = 32;  // one block handed to the cell programmer

// A record in words: its word address and its words (data EEPROM: one byte each).
struct WordRecord {
    std::uint16_t base;
    std::vector<std::uint16_t> words;
    std::vector<std::uint16_t> bytes;
};

WordRecord to_words(const HexRecord& r, int format)
{
    WordRecord w;
    bool hex16 = format == format_hex16;
    w.base = hex16 ? r.address : static_cast<std::uint16_t>(r.address / 2);
    std::size_t count = hex16 ? r.length : r.length / 2;
    for (std::size_t i = 0; i < count; ++i) {
        std::uint8_t first = r.data[2 * i], second = r.data[2 * i + 1];
        w.words.push_back(static_cast<std::uint16_t>(hex16 ? first * 256 + second : second * 256 + first));
        w.bytes.push_back(hex16 ? second : first);
    }
    return w;
}

std::string hex4(unsigned v)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%04X", v);
    return text;
}

// Program words past the chip's program memory would wrap onto its first words
// (or go nowhere), data EEPROM records past its end onto its first bytes: the
// file is refused before anything is programmed.
// The numbered rows take a 2K-word image under their other number; a part's
// row is the part's own size.
std::string part_size_hint(const chip_info& chip, unsigned last)
{
    if (chip.nameval != 0)
        return last < 2048 && chip.prog_size < 2048 ? " (a 2K-word image needs -T 1664)" : "";
    return " (the " + part_name(chip) + " has " + std::to_string(chip.prog_size) + " program words)";
}

std::string past_the_chip(const chip_info& chip, const WordRecord& w)
{
    const unsigned words = chip.prog_size;
    unsigned last = w.base + static_cast<unsigned>(w.words.size()) - 1;
    if (w.base < chip.pic.id_address && last >= words) {
        std::string hint = part_size_hint(chip, last);
        return "program words up to " + hex4(last) + ", but the chip's program memory ends at " + hex4(words - 1) +
               hint;
    }
    if (w.base >= chip.pic.data_address && last - chip.pic.data_address >= chip.eeprom_size)
        return "data EEPROM record reaches byte " + std::to_string(last - chip.pic.data_address) +
               ", but the chip has " + std::to_string(chip.eeprom_size);
    return "";
}

// A PIC word needs both its bytes: a hex8 record at an odd byte address would
// land a byte off (each word made of two words' halves), one of an odd count
// would drop its last byte. The file is refused before anything is programmed.
std::string half_words(const HexRecord& r, int format)
{
    if (format != format_hex8 || r.length == 0)
        return "";
    if (r.address % 2 != 0)
        return "data record at odd byte address " + hex4(r.address) +
               ": a PIC word needs both its bytes, from an even address (is this a PIC image?)";
    if (r.length % 2 != 0)
        return "data record of " + std::to_string(r.length) +
               " bytes: a PIC word needs both its bytes, so a record holds an even count (is this a PIC image?)";
    return "";
}

host::Status check_areas(const chip_info& chip, const std::vector<HexLine>& lines, int format, const std::string& name)
{
    for (const HexLine& line : lines) {
        if (!line.record || line.record->type != HexType::data)
            continue;
        if (std::string fault = half_words(*line.record, format); !fault.empty())
            return input_refused(name, line.number, fault);
        WordRecord w = to_words(*line.record, format);
        if (w.words.empty())
            continue;
        if (std::string fault = past_the_chip(chip, w); !fault.empty())
            return input_refused(name, line.number, fault);
    }
    return {};
}

// Hands a block to the cell programmer in parts that fit its buffer.
// Returns the cells that failed.
int in_parts(Programmer& prog, int (*program)(Programmer&, std::uint16_t, int, const std::uint16_t*),
             std::uint16_t base, const std::vector<std::uint16_t>& cells, std::size_t count)
{
    int failed = 0;
    for (std::size_t done = 0; done < count; done += max_words) {
        int part = static_cast<int>(std::min<std::size_t>(max_words, count - done));
        failed += program(prog, static_cast<std::uint16_t>(base + done), part, cells.data() + done);
    }
    return failed;
}

struct FileState {
    std::uint16_t id[4] = {0x3FFF, 0x3FFF, 0x3FFF, 0x3FFF};
    int id_words = 0;
    bool have_id = false;
    std::optional<std::uint16_t> config[2];  // CONFIG1, CONFIG2
};

// The factory's calibration word is the chip's, never the file's.
void skip_calibration_word(const Programmer& prog, const WordRecord& w)
{
    const unsigned at = prog.chip_p->pic.calibration_address;
    if (at != 0 && w.base <= at && at < w.base + w.words.size())
        std::fprintf(stderr,
                     "the file's word 0x%04X for the calibration word at 0x%04X is not written: the chip keeps its "
                     "factory's\n",
                     w.words[at - w.base], at);
}

// Program words and data bytes are programmed at once: returns the cells that failed.
int sort_record(Programmer& prog, const WordRecord& w, FileState& file)
{
    const unsigned picprogmax = prog.chip_p->prog_size;
    const unsigned config = prog.chip_p->pic.config_address;
    std::size_t len = w.words.size();
    if (w.base < picprogmax) {
        if (prog.verbose())
            std::fprintf(stderr, "(p) Writing %d words at addr 0x%04x\n", static_cast<int>(len), w.base);
        return in_parts(prog, programProg, w.base, w.words, len);
    } else if (w.base == prog.chip_p->pic.id_address) {
        file.id_words = static_cast<int>(std::min<std::size_t>(len, 4));
        for (int i = 0; i < file.id_words; ++i)
            file.id[i] = w.words[i];
        if (prog.verbose())
            std::fprintf(stderr, "(id) 0x%02x 0x%02x 0x%02x 0x%02x\n", file.id[0], file.id[1], file.id[2], file.id[3]);
        file.have_id = len != 0;
    } else if (w.base == config || w.base == config + 1) {
        // CONFIG1, and CONFIG2 after it, in one record or each in its own.
        for (std::size_t i = 0; i < len && w.base - config + i < 2; ++i)
            file.config[w.base - config + i] = w.words[i];
        if (prog.verbose() && len != 0)
            std::fprintf(stderr, w.base == config ? "(fuses) 0x%04x\n" : "(config2) 0x%04x\n", w.words[0]);
    } else if (w.base >= prog.chip_p->pic.data_address) {
        if (prog.verbose())
            std::fprintf(stderr, "(d) Writing %d words at addr 0x%04x\n", static_cast<int>(len), w.base);
        return in_parts(prog, programData, w.base, w.bytes, len);
    }
    if (w.base >= config && w.base < prog.chip_p->pic.data_address)
        skip_calibration_word(prog, w);
    return 0;
}

// Program words and data bytes: the cells a run goes through one by one.
long cells_of(const chip_info& chip, const std::vector<HexLine>& lines, int format)
{
    long cells = 0;
    for (const HexLine& line : lines) {
        if (!line.record || line.record->type != HexType::data)
            continue;
        WordRecord w = to_words(*line.record, format);
        if (w.base < chip.pic.id_address || w.base >= chip.pic.data_address)
            cells += static_cast<long>(w.words.size());
    }
    return cells;
}

// Whether the file has data EEPROM bytes, which the erase before it then clears.
bool names_data(const chip_info& chip, const std::vector<HexLine>& lines, int format)
{
    for (const HexLine& line : lines)
        if (line.record && line.record->type == HexType::data && !to_words(*line.record, format).words.empty() &&
            to_words(*line.record, format).base >= chip.pic.data_address)
            return true;
    return false;
}

}  // namespace

host::Result<int> programIntel(Programmer& prog, std::FILE* fp, int format, const std::string& name)
{
    host::Result<std::vector<HexLine>> read = read_hex_file(fp, name, format == format_hex16 ? 2 : 1);
    if (!read)
        return read.error();
    const std::vector<HexLine>& lines = *read;
    if (host::Status fits = check_areas(*prog.chip_p, lines, format, name); !fits)
        return fits.error();
    int failed = prog.pic.erase_first ? erase_for_file(prog, names_data(*prog.chip_p, lines, format)) : 0;
    host::progress_begin("programming", cells_of(*prog.chip_p, lines, format), "cells", prog.verbose());
    FileState file;
    for (const HexLine& line : lines) {
        if (prog.verbose())
            std::fprintf(stderr, "--- read <%s>\n", line.text.c_str());
        // Extended address records (zero upper address, checked) and start
        // addresses change nothing here.
        bool sorted = line.record && (line.record->type == HexType::data || line.record->type == HexType::end);
        if (sorted)
            failed += sort_record(prog, to_words(*line.record, format), file);
    }
    failed += check_program_blocks(prog);
    failed += finish_erase(prog);
    host::progress_end();
    if (file.have_id)
        failed += programID(prog, file.id, file.id_words);
    failed += program_file_config(prog, file.config[0], file.config[1]);
    return failed;
}
