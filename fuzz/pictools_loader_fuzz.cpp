// cobrin -p: programPicTools on a simulated 16F84, from a patterned chip.
// - A file it refuses (status 2) leaves the chip as it was.
// - A file it takes changes only cells its D and I lines name (from the last A
//   or B address on) or the configuration word its P, U, W and C lines make, to
//   those values; every program word and data byte named holds the last value
//   named; no cell is reported failed.
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "cobrin/loaders.h"
#include "device/pic_driver.h"
#include "eeprom/intel_hex.h"
#include "fuzz/pic_cells.h"
#include "fuzz/sim_board.h"
#include "fuzz/support.h"

namespace {

// The file's lines as the loader reads them: each whole, to its newline (a long
// comment's tail is no line of its own), up to its first NUL.
std::vector<std::string> lines_of(std::string_view file)
{
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < file.size();) {
        std::size_t end = file.find('\n', at);
        end = end == std::string_view::npos ? file.size() : end + 1;
        std::string_view line = file.substr(at, end - at);
        lines.emplace_back(line.substr(0, line.find('\0')));
        at = end;
    }
    return lines;
}

std::vector<long> numbers(const char* p, int count_base, int base, bool counted)
{
    std::vector<long> values;
    char* end = nullptr;
    long count = counted ? std::strtol(p, &end, count_base) : 4;
    if (counted)
        p = end;
    for (long i = 0; i < count; ++i) {
        values.push_back(std::strtol(p, &end, base));
        p = end;
    }
    return values;
}

struct Oracle {
    fuzz::NamedCells named;
    bool data_section = false;
    unsigned code_addr = 0, data_addr = 0;
    bool have_fuses = false;
    unsigned fuses = 0x3FFF;

    void fuse_bit(unsigned bit, const char* text)
    {
        have_fuses = true;
        fuses = (fuses & ~bit) | (std::strtol(text, nullptr, 10) ? bit : 0);
    }

    void line(const std::string& text)
    {
        const char* rest = text.c_str() + (text.empty() ? 0 : 1);
        switch (text.empty() ? '\0' : text[0]) {
        case 'A':
            code_addr = static_cast<unsigned>(std::strtol(rest, nullptr, 16));
            data_section = false;
            break;
        case 'B':
            data_addr = static_cast<unsigned>(std::strtol(rest, nullptr, 16));
            data_section = true;
            break;
        case 'D':
            for (long v : numbers(rest, 10, 16, true)) {
                if (data_section)
                    named.add(0x2100 + data_addr++, static_cast<unsigned>(v) & 0xFF, true);
                else
                    named.add(code_addr++, static_cast<unsigned>(v) & 0xFFFF, true);
            }
            break;
        case 'I': {
            unsigned a = 0x2000;
            for (long v : numbers(rest, 0, 16, false))
                named.add(a++, static_cast<unsigned>(v) & 0xFFFF, false);
            break;
        }
        case 'P': fuse_bit(0x10, rest); break;
        case 'U': fuse_bit(0x08, rest); break;
        case 'W': fuse_bit(0x04, rest); break;
        case 'C':
            have_fuses = true;
            fuses = (fuses & ~3u) | (static_cast<unsigned>(std::strtol(rest, nullptr, 10)) & 3);
            break;
        default: break;
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static fuzz::SimBoard board("16f84", fuzz::pic16f84_image_size);
    static const std::vector<std::uint8_t> start = fuzz::patterned_pic_image();
    std::string_view file = fuzz::as_text(data, size);
    board.begin_input(start);
    Programmer& prog = board.programmer();
    prog.pic.progUp = true;

    fuzz::LoaderRun run = fuzz::run_loader(board, file, "programPicTools",
                                           [&prog](std::FILE* f) { return programPicTools(prog, f, "input.txt"); });
    if (run.refused)
        return 0;
    Oracle oracle;
    for (const std::string& line : lines_of(file))
        oracle.line(line);
    if (oracle.have_fuses)
        oracle.named.add(0x2007, oracle.fuses, false);
    oracle.named.check(run.before, run.after);
    FUZZ_REQUIRE(run.failed == 0 && prog.errors == 0, "%d cells failed (%d read-backs)", run.failed, prog.errors);
    return 0;
}
