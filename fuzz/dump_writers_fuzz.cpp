// lorrix -a (hex8, hex16) and lorrix -a -t (pictools) of a simulated 16F84 whose
// image is the input, padded with erased bytes. The byte past the image picks the
// format (hex8 without it); program memory is dumped as far as the input reaches
// (lorrix -l), as a whole chip takes a tenth of a second through the board.
// The dump must hold each of those cells once, as the chip shows it: program words
// and data bytes (all 0 when the configuration word protects the chip), ID words
// and the configuration word; a hex dump must also be a file that
// cobrin takes (read_hex_file), a pictools dump give the fuse lines of the word.
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "device/connection.h"
#include "eeprom/intel_hex.h"
#include "fuzz/pic_cells.h"
#include "fuzz/sim_board.h"
#include "fuzz/support.h"
#include "lorrix/dump_writers.h"

namespace {

constexpr unsigned data_base = 0x2100;

// Address -> value the chip shows for every cell a dump holds.
std::map<unsigned, unsigned> shown_by(const std::vector<std::uint8_t>& image, unsigned words)
{
    auto at = [&](unsigned address) { return fuzz::cell_value(image, *fuzz::pic_cell(address)); };
    bool is_protected = (at(0x2007) & 0x3FF0) == 0;  // the 16F84's CP bits all 0
    std::map<unsigned, unsigned> shown;
    for (unsigned a = 0; a < words; ++a)
        shown[a] = is_protected ? 0 : at(a);
    for (unsigned a : {0x2000u, 0x2001u, 0x2002u, 0x2003u, 0x2007u})
        shown[a] = at(a);
    for (unsigned j = 0; j < 64; ++j)
        shown[data_base + j] = is_protected ? 0 : at(data_base + j);  // the programmer reaches neither
    return shown;
}

struct Dumped {
    std::map<unsigned, unsigned> cells;
    void add(unsigned address, unsigned value)
    {
        FUZZ_REQUIRE(cells.emplace(address, value).second, "cell 0x%04x is in the dump twice", address);
    }
};

Dumped read_hex(const std::string& text, int format)
{
    bool hex16 = format == format_hex16;
    std::FILE* f = fuzz::reading(text);
    host::Result<std::vector<HexLine>> read = read_hex_file(f, "dump.hex", hex16 ? 2 : 1);
    std::fclose(f);
    FUZZ_REQUIRE(read.has_value(), "the %s dump is not a file cobrin takes (%s):\n%s", hex16 ? "hex16" : "hex8",
                 read ? "" : read.error().message.c_str(), text.c_str());
    const std::vector<HexLine>& lines = *read;
    Dumped dumped;
    for (const HexLine& line : lines) {
        FUZZ_REQUIRE(line.record, "the dump holds a line that is no record: %s", line.text.c_str());
        const HexRecord& r = *line.record;
        if (r.type == HexType::end)
            continue;
        FUZZ_REQUIRE(hex16 || r.address % 2 == 0, "a hex8 record at the odd address 0x%04x", r.address);
        unsigned base = hex16 ? r.address : r.address / 2u;
        for (std::size_t i = 0; i + 1 < r.data.size(); i += 2) {
            unsigned first = r.data[i], second = r.data[i + 1];
            dumped.add(base + static_cast<unsigned>(i / 2), hex16 ? first << 8 | second : second << 8 | first);
        }
    }
    return dumped;
}

// The pictools lines: T, I, P, U, W, C, and D lines after B (data) and A (program).
Dumped read_pictools(const std::string& text, unsigned fuses)
{
    Dumped dumped;
    std::istringstream in(text);
    std::string line;
    unsigned address = 0;
    std::string fuse_lines;
    auto flag = [&](char letter, unsigned bit) { return std::string(1, letter) + ((fuses & bit) ? "1" : "0"); };
    while (std::getline(in, line)) {
        const char* rest = line.c_str() + 1;
        char* end = nullptr;
        switch (line[0]) {
        case 'A': address = static_cast<unsigned>(std::strtoul(rest, nullptr, 16)); break;
        case 'B': address = data_base + static_cast<unsigned>(std::strtoul(rest, nullptr, 16)); break;
        case 'D': {
            unsigned long count = std::strtoul(rest, &end, 10);
            FUZZ_REQUIRE(count >= 1 && count <= 8, "a D line of %lu words", count);
            for (unsigned long i = 0; i < count; ++i)
                dumped.add(address++, static_cast<unsigned>(std::strtoul(end, &end, 16)));
            FUZZ_REQUIRE(*end == '\0', "a D line with more than its count: %s", line.c_str());
            break;
        }
        case 'I':
            for (unsigned a = 0x2000; a < 0x2004; ++a)
                dumped.add(a, static_cast<unsigned>(std::strtoul(a == 0x2000 ? rest : end, &end, 16)));
            break;
        case 'P':
        case 'U':
        case 'W': {
            unsigned bit = line[0] == 'P' ? 0x10 : line[0] == 'U' ? 0x08 : 0x04;
            FUZZ_REQUIRE(line.rfind(flag(line[0], bit), 0) == 0, "\"%s\" for the configuration word 0x%04x",
                         line.c_str(), fuses);
            fuse_lines += line[0];
            break;
        }
        case 'C':
            FUZZ_REQUIRE(std::strtoul(rest, nullptr, 10) == (fuses & 3), "\"%s\" for the configuration word 0x%04x",
                         line.c_str(), fuses);
            fuse_lines += line[0];
            break;
        default: break;
        }
    }
    // The configuration word is in the dump as these lines, each checked above.
    FUZZ_REQUIRE(fuse_lines == "PUWC", "the fuse lines are \"%s\", not P, U, W and C", fuse_lines.c_str());
    dumped.add(0x2007, fuses);
    return dumped;
}

void dump(Programmer& prog, int format, std::uint16_t words)
{
    DumpWriter w;
    w.format = static_cast<std::int16_t>(format);
    if (format == format_pictools) {
        dumpCfg(prog);
        dumpData(prog, w, 0, 64);
        dumpProg(prog, w, 0, words);
        return;
    }
    dumphexProg(prog, w, 0, words);
    dumphexCfg(prog, w, true, true);
    dumphexData(prog, w, 0);
    std::printf(":00000001FF\n");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static fuzz::SimBoard board("16f84", fuzz::pic16f84_image_size);
    const std::size_t image_size = fuzz::pic16f84_image_size;
    std::vector<std::uint8_t> image(data, data + std::min(size, image_size));
    image.resize(image_size, 0xFF);
    int format = size > image_size ? data[image_size] % 3 : format_hex8;
    auto words = static_cast<std::uint16_t>(std::min<std::size_t>((size + 1) / 2, fuzz::pic16f84_words));
    board.begin_input(image);

    std::string text;
    {
        fuzz::CapturedStdout out;
        dump(board.programmer(), format, words);
        fuzz::check_no_wire_error(board.programmer(), "the dump");
        text = out.text();
    }
    std::map<unsigned, unsigned> shown = shown_by(image, words);
    Dumped dumped = format == format_pictools ? read_pictools(text, shown.at(0x2007)) : read_hex(text, format);
    for (const auto& [address, value] : shown) {
        auto it = dumped.cells.find(address);
        FUZZ_REQUIRE(it != dumped.cells.end(), "cell 0x%04x is not in the dump", address);
        FUZZ_REQUIRE(it->second == value, "cell 0x%04x dumped as 0x%04x, the chip shows 0x%04x", address, it->second,
                     value);
    }
    FUZZ_REQUIRE(dumped.cells.size() == shown.size(), "the dump holds %zu cells, the chip %zu", dumped.cells.size(),
                 shown.size());
    return 0;
}
