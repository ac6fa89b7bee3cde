// cobrin -x and -y: programIntel on a simulated 16F84, the input as hex8 and then
// as hex16, each time from the same patterned chip.
// - A file it refuses (status 2) leaves the chip as it was.
// - A file it takes changes only cells its records name, to values they give;
//   every word of a record that starts in program memory or the data EEPROM
//   holds the last value named; no cell is reported failed; no hex8 data
//   record it takes starts at an odd byte address or holds an odd count.
#include <string>
#include <string_view>
#include <vector>

#include "cobrin/loaders.h"
#include "device/pic_driver.h"
#include "eeprom/intel_hex.h"
#include "fuzz/hex_lines.h"
#include "fuzz/pic_cells.h"
#include "fuzz/sim_board.h"
#include "fuzz/support.h"

namespace {

// What the records up to the end record give each cell, converted to words as
// the loader does: hex8 word address = load address / 2 and LL / 2 words, low
// byte first; hex16 word address and count as they stand, high byte first. A
// record is sorted by its first address: only those that start in program memory
// or in the data EEPROM are programmed word by word, as they come.
fuzz::NamedCells named_by(std::string_view file, int format)
{
    fuzz::NamedCells named;
    bool hex16 = format == format_hex16;
    for (const fuzz::HexFileLine& line : fuzz::hex_lines(file)) {
        if (!line.record)
            continue;
        HexParse parse = parse_hex_record(*line.record, hex16 ? 2 : 1);
        FUZZ_REQUIRE(parse.record, "a file with a bad record was taken: %s", parse.fault.c_str());
        const HexRecord& r = *parse.record;
        if (r.type == HexType::end)
            break;
        if (r.type != HexType::data)
            continue;
        FUZZ_REQUIRE(hex16 || r.length == 0 || (r.address % 2 == 0 && r.length % 2 == 0),
                     "a hex8 record of %d bytes at 0x%04x, which splits a word, was taken", r.length, r.address);
        unsigned base = hex16 ? r.address : r.address / 2u;
        unsigned words = hex16 ? r.length : r.length / 2u;
        bool programmed = base < fuzz::pic16f84_words || base >= 0x2100;
        for (unsigned i = 0; i < words; ++i) {
            unsigned first = r.data[2 * i], second = r.data[2 * i + 1];
            unsigned word = hex16 ? first << 8 | second : second << 8 | first;
            bool data_eeprom = base + i >= 0x2100;
            named.add(base + i, data_eeprom ? (hex16 ? second : first) : word, programmed);
        }
    }
    return named;
}

void load(fuzz::SimBoard& board, std::string_view file, int format)
{
    static const std::vector<std::uint8_t> start = fuzz::patterned_pic_image();
    board.begin_input(start);
    Programmer& prog = board.programmer();
    prog.pic.progUp = true;

    fuzz::LoaderRun run = fuzz::run_loader(board, file, "programIntel", [format, &prog](std::FILE* f) {
        return programIntel(prog, f, format, "input.hex");
    });
    if (run.refused)
        return;
    named_by(file, format).check(run.before, run.after);
    FUZZ_REQUIRE(run.failed == 0 && prog.errors == 0, "%d cells failed (%d read-backs)", run.failed, prog.errors);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static fuzz::SimBoard board("16f84", fuzz::pic16f84_image_size);
    std::string_view file = fuzz::as_text(data, size);
    load(board, file, format_hex8);
    load(board, file, format_hex16);
    return 0;
}
