// cobrin -x with a 24C16 in the board: programEEIntel on the simulated chip, from
// a patterned array.
// - A file it refuses (status 2) leaves the array as it was.
// - A file it takes changes only bytes its data records name, to values they give,
//   every byte named holds the last value named, and no page is reported failed.
#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "device/chip_table.h"
#include "eeprom/eeprom24.h"
#include "eeprom/intel_hex.h"
#include "fuzz/hex_lines.h"
#include "fuzz/sim_board.h"
#include "fuzz/support.h"

namespace {

// Byte address -> the values the records up to the end record give it, in order.
std::map<unsigned, std::vector<unsigned>> named_by(std::string_view file)
{
    std::map<unsigned, std::vector<unsigned>> named;
    for (const fuzz::HexFileLine& line : fuzz::hex_lines(file)) {
        if (!line.record)
            continue;
        HexParse parse = parse_hex_record(*line.record, 1);
        FUZZ_REQUIRE(parse.record, "a file with a bad record was taken: %s", parse.fault.c_str());
        if (parse.record->type == HexType::end)
            break;
        if (parse.record->type != HexType::data)
            continue;
        for (std::size_t i = 0; i < parse.record->data.size(); ++i)
            named[parse.record->address + static_cast<unsigned>(i)].push_back(parse.record->data[i]);
    }
    return named;
}

void check(const std::map<unsigned, std::vector<unsigned>>& named, const std::vector<std::uint8_t>& before,
           const std::vector<std::uint8_t>& after)
{
    for (unsigned a = 0; a < before.size(); ++a) {
        auto it = named.find(a);
        if (after[a] != before[a]) {
            FUZZ_REQUIRE(it != named.end(), "byte 0x%04x changed from 0x%02x to 0x%02x, but the file names it not", a,
                         before[a], after[a]);
            bool given = std::find(it->second.begin(), it->second.end(), after[a]) != it->second.end();
            FUZZ_REQUIRE(given, "byte 0x%04x holds 0x%02x, a value the file does not give it", a, after[a]);
        }
        if (it != named.end())
            FUZZ_REQUIRE(after[a] == it->second.back(), "byte 0x%04x holds 0x%02x, not the 0x%02x asked", a, after[a],
                         it->second.back());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static fuzz::SimBoard board("24c16", fuzz::c24c16_size);
    static const std::vector<std::uint8_t> start = fuzz::patterned_eeprom_image(fuzz::c24c16_size);
    Programmer& prog = board.programmer();
    FUZZ_REQUIRE(prog.chip_p && prog.chip_p->eeprom_size == fuzz::c24c16_size, "the board's 24C16 was not detected");
    std::string_view file = fuzz::as_text(data, size);
    board.begin_input(start);

    fuzz::LoaderRun run = fuzz::run_loader(board, file, "programEEIntel", [&prog](std::FILE* f) {
        return programEEIntel(prog, f, format_hex8, "input.hex");
    });
    if (run.refused)
        return 0;
    check(named_by(file), run.before, run.after);
    FUZZ_REQUIRE(run.failed == 0, "%d pages failed", run.failed);
    return 0;
}
