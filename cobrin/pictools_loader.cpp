// Programming a PIC from a pictools file: a line per item, its kind in its first
// character. The whole file is read and checked before anything is programmed.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "cobrin/config_option.h"
#include "cobrin/loaders.h"
#include "cobrin/options.h"
#include "cobrin/pictools_file.h"
#include "device/chip_table.h"
#include "device/config_layout.h"
#include "device/pic_driver.h"
#include "host/input_file.h"
#include "host/progress.h"
#include "host/result.h"

namespace {

constexpr int max_words = 32;

host::Failure refuse(const PicToolsLine& line, const std::string& fault)
{
    return input_refused(*line.file, line.number, fault);
}

// Reads a number in `base`; false when no digit follows. A number too large for
// a long reads as the largest (or smallest) one: out of every range, never wrapped.
bool number(const char*& p, int base, long& value)
{
    char* end = nullptr;
    value = std::strtol(p, &end, base);
    if (end == p)
        return false;
    p = end;
    return true;
}

host::Status parse_ids(PicToolsLine& line)
{
    const char* p = line.text.c_str() + 1;
    for (int i = 0; i < 4; ++i) {
        long v;
        if (!number(p, 16, v)) {
            std::fputs("error reading ID numbers\n", stderr);
            return refuse(line, "an I line needs four ID words");
        }
        line.words.push_back(static_cast<std::uint16_t>(v));
    }
    return {};
}

host::Status parse_words(PicToolsLine& line)
{
    const char* p = line.text.c_str() + 1;
    long count;
    if (!number(p, 10, count)) {
        std::fputs("error reading data byte count\n", stderr);
        return refuse(line, "a D line needs its word count");
    }
    if (count < 0 || count > max_words)
        return refuse(line,
                      "a D line holds 0 to " + std::to_string(max_words) + " words, not " + std::to_string(count));
    for (long i = 0; i < count; ++i) {
        long v;
        if (!number(p, 16, v))
            return refuse(line,
                          "the D line announces " + std::to_string(count) + " words but holds " + std::to_string(i));
        line.words.push_back(static_cast<std::uint16_t>(v));
    }
    return {};
}

host::Status parse_value(PicToolsLine& line, int base)
{
    const char* p = line.text.c_str() + 1;
    if (!number(p, base, line.value))
        return refuse(line, std::string("a ") + line.kind + " line needs a number");
    return {};
}

host::Status parse_chip(PicToolsLine& line)
{
    if (host::Status read = parse_value(line, 10); !read)
        return read;
    if (line.value != 84) {
        std::fprintf(stderr, "I'm a 16C84 programmer, but this file as %s", line.text.c_str());
        return refuse(line, "the file is for another chip");
    }
    return {};
}

host::Status parse(PicToolsLine& line)
{
    switch (line.kind) {
    case 'T': return parse_chip(line);
    case 'I': return parse_ids(line);
    case 'A':
    case 'B': return parse_value(line, 16);
    case 'D': return parse_words(line);
    case 'P':
    case 'U':
    case 'W':
    case 'C': return parse_value(line, 10);
    default: return {};
    }
}

host::Result<std::vector<PicToolsLine>> read_file(std::FILE* fp, const std::string& name)
{
    std::vector<PicToolsLine> lines;
    std::string text;
    std::size_t total = 0;
    // Each line whole, to its newline: a comment longer than any buffer stays a
    // comment (its tail read as lines would program what it quotes). A line of
    // NUL bytes counts against the file's limit too.
    for (int number = 1;; ++number) {
        host::Result<bool> more = host::read_input_line(fp, text, total, name);
        if (!more)
            return more.error();
        if (!*more)
            break;
        // Parsed as the C text it was: up to its first NUL.
        PicToolsLine line{&name, text.c_str(), number, text[0], 0, {}};
        if (host::Status parsed = parse(line); !parsed)
            return parsed.error();
        lines.push_back(line);
    }
    if (std::ferror(fp))
        return host::input_unreadable(name, errno);
    return lines;
}

bool is_pictools_line(const PicToolsLine& line)
{
    return std::string_view("TIABDPUWCS").find(line.kind) != std::string_view::npos && line.kind != '\0';
}

// A file of which not one line is a pictools line (a hex file given to -p, say)
// would program nothing and end as a success.
host::Status check_some_pictools(const std::vector<PicToolsLine>& lines, const std::string& name)
{
    for (const PicToolsLine& line : lines)
        if (is_pictools_line(line))
            return {};
    if (lines.empty())
        return host::Failure{2, name + ": no pictools lines; nothing was programmed"};
    return refuse(lines.front(),
                  "not a pictools line, nor is any other of the file (is it an Intel hex file? cobrin -x)");
}

std::string hex_text(long v)
{
    char text[24];
    std::snprintf(text, sizeof text, v < 0 ? "-0x%lX" : "0x%lX", v < 0 ? -v : v);
    return text;
}

// D lines go to program memory from the last A address, or to the data EEPROM
// from the last B address: every word must land inside the chip. Anything else
// would wrap onto other cells (A2007 would reach the configuration word).
host::Status check_sections(const chip_info& chip, const std::vector<PicToolsLine>& lines)
{
    const long words = chip.prog_size, bytes = chip.eeprom_size;
    bool data = false;
    long addr = 0;
    for (const PicToolsLine& line : lines) {
        if (line.kind == 'A' || line.kind == 'B') {
            data = line.kind == 'B';
            addr = line.value;
            long size = data ? bytes : words;
            if (addr < 0 || addr >= size)
                return refuse(line, std::string(data ? "data EEPROM address " : "program address ") + hex_text(addr) +
                                        " lies outside the chip's " + std::to_string(size) +
                                        (data ? " bytes" : " words"));
        }
        if (line.kind != 'D' || line.words.empty())
            continue;
        addr += static_cast<long>(line.words.size());
        if (data && addr > bytes)
            return refuse(line, "the data EEPROM section reaches byte " + std::to_string(addr - 1) +
                                    ", but the chip has " + std::to_string(bytes));
        if (!data && addr > words)
            return refuse(line, "program words up to " + hex_text(addr - 1) +
                                    ", but the chip's program memory ends at " + hex_text(words - 1));
    }
    return {};
}

struct Loader {
    Programmer& prog;
    std::uint16_t code_addr = 0;
    bool data_section = false;
    std::uint16_t data_addr = 0;
    std::uint16_t id[4] = {};
    bool have_id = false;
    bool have_fuses = false;
    // The lines carry only the low five bits. The bits above start erased, as in
    // the Intel hex loader: on a 16F84 they are code-protection bits, and a dump
    // must program back as the chip it came from.
    std::uint16_t fuses = 0x3FFF;
    int failed = 0;  // cells

    void set_fuse_bit(std::uint16_t bit, long value)
    {
        have_fuses = true;
        fuses = static_cast<std::uint16_t>((fuses & ~bit) | (value ? bit : 0));
    }

    void words(const std::vector<std::uint16_t>& w)
    {
        int count = static_cast<int>(w.size());
        if (data_section) {
            std::vector<std::uint16_t> bytes;
            for (std::uint16_t v : w)
                bytes.push_back(v & 0xFF);
            if (count)
                failed += programData(prog, static_cast<std::uint16_t>(prog.chip_p->pic.data_address + data_addr),
                                      count, bytes.data());
            data_addr = static_cast<std::uint16_t>(data_addr + count);
        } else {
            if (count)
                failed += programProg(prog, code_addr, count, w.data());
            code_addr = static_cast<std::uint16_t>(code_addr + count);
        }
    }

    void run(const PicToolsLine& line)
    {
        switch (line.kind) {
        case '#':
        case '\n':
        case '\r':
        case '\0':
        case 'T': break;
        case 'I':
            for (int i = 0; i < 4; ++i)
                id[i] = line.words[i];
            have_id = true;
            break;
        case 'A':
            code_addr = static_cast<std::uint16_t>(line.value);
            data_section = false;
            break;
        case 'B':
            data_addr = static_cast<std::uint16_t>(line.value);
            data_section = true;
            break;
        case 'D': words(line.words); break;
        case 'P': set_fuse_bit(0x10, line.value); break;
        case 'U': set_fuse_bit(0x08, line.value); break;
        case 'W': set_fuse_bit(0x04, line.value); break;
        case 'C':
            have_fuses = true;
            fuses = static_cast<std::uint16_t>((fuses & ~3) | (line.value & 3));
            break;
        case 'S': std::fputs("[ignoring pictools file checksum]", stderr); break;
        default: std::fprintf(stderr, "warning: unrecognized line: %s", line.text.c_str()); break;
        }
    }
};

}  // namespace

host::Result<std::vector<PicToolsLine>> read_pictools_file(const chip_info& chip, std::FILE* fp,
                                                           const std::string& name)
{
    host::Result<std::vector<PicToolsLine>> lines = read_file(fp, name);
    if (!lines)
        return lines;
    if (host::Status some = check_some_pictools(*lines, name); !some)
        return some.error();
    if (host::Status inside = check_sections(chip, *lines); !inside)
        return inside.error();
    return lines;
}

host::Result<int> programPicTools(Programmer& prog, std::FILE* fp, const std::string& name)
{
    // Its T line names the '84s, and its P, U, W and C lines are their bits.
    if (!pictools_can_express(*prog.chip_p))
        return host::Failure{1, name + ": a pictools file is for the '84s (T84), not the " + part_name(*prog.chip_p) +
                                    ": nothing was programmed; give the image as Intel hex with -x"};
    host::Result<std::vector<PicToolsLine>> checked = read_pictools_file(*prog.chip_p, fp, name);
    if (!checked)
        return checked.error();
    const std::vector<PicToolsLine>& lines = *checked;
    long cells = 0;
    bool data = false;  // a data EEPROM section, which the erase before the file then clears
    for (const PicToolsLine& line : lines) {
        cells += line.kind == 'D' ? static_cast<long>(line.words.size()) : 0;
        data = data || line.kind == 'B';
    }
    Loader loader{prog};
    if (prog.pic.erase_first)
        loader.failed += erase_for_file(prog, data);
    host::progress_begin("programming", cells, "cells", prog.verbose());
    for (const PicToolsLine& line : lines)
        loader.run(line);
    loader.failed += finish_erase(prog);
    host::progress_end();
    if (loader.have_id)
        loader.failed += programID(prog, loader.id);
    loader.failed += program_file_config(
        prog, loader.have_fuses ? std::optional<std::uint16_t>(loader.fuses) : std::nullopt, std::nullopt);
    return loader.failed;
}
