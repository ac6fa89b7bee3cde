// A board file, read for a parallel-port and for a serial-port lp_cfg, is refused
// (a failure returned, status 1, with a message) or gives a board whose every line
// is a valid pin, or a sense line stuck or open that keeps no place or a valid one;
// driven lines are never stuck; a chip that exists; the numbers in their ranges;
// its files named from its folder.
#include <string>

#include "fuzz/support.h"
#include "fuzz/valid_pin.h"
#include "sim/board_file.h"
#include "support/board_host.h"

namespace {

using support::parallel_host;
using support::serial_host;

void check_wire(const char* name, const sim::Wire& w, bool sense)
{
    if (w.kind == sim::Wire::Kind::pin) {
        FUZZ_REQUIRE(fuzz::valid_pin(w.pin), "%s on pin %d (0x%x), which is no pin", name, w.pin, w.pin);
        return;
    }
    FUZZ_REQUIRE(sense || w.kind == sim::Wire::Kind::open, "the driven line %s is stuck", name);
    FUZZ_REQUIRE(fuzz::no_pin_or_valid(w.pin), "%s keeps the place %d (0x%x), which is no pin", name, w.pin, w.pin);
}

bool named_from_folder(const std::string& path) { return path.empty() || path[0] == '/'; }

void check(const sim::BoardConfig& c, const std::string& path, const sim::HostSetup& host)
{
    FUZZ_REQUIRE(c.file == path, "the board names itself %s", c.file.c_str());
    const sim::Wiring& w = c.wiring;
    check_wire("power", w.power, false);
    check_wire("mclr", w.mclr, false);
    check_wire("clock", w.clock, false);
    check_wire("data", w.data, false);
    check_wire("clock_f", w.clock_f, true);
    check_wire("data_f", w.data_f, true);
    FUZZ_REQUIRE(c.chip >= sim::ChipKind::none && c.chip <= sim::ChipKind::mm2, "chip %d", static_cast<int>(c.chip));
    FUZZ_REQUIRE(c.data_upper_bits <= 63, "data_upper_bits = %u", c.data_upper_bits);
    FUZZ_REQUIRE(c.revision <= 31, "revision = %u", c.revision);
    FUZZ_REQUIRE(c.osccal >= 0x3400 && c.osccal <= 0x34FF, "osccal = 0x%x, no RETLW", c.osccal);
    FUZZ_REQUIRE(c.bandgap <= 3, "bandgap = %u", c.bandgap);
    FUZZ_REQUIRE(c.mm2_cell >= 1 && c.mm2_cell <= 32767, "mm2_cell = %d", c.mm2_cell);
    for (const sim::WornCell& cell : c.worn)
        FUZZ_REQUIRE(cell.lost_writes == 0 || cell.lost_writes > 0, "worn cell 0x%x", cell.address);
    FUZZ_REQUIRE(named_from_folder(c.image) && named_from_folder(c.eeprom_image) && named_from_folder(c.trace),
                 "a file not named from the board's folder: \"%s\" \"%s\" \"%s\"", c.image.c_str(),
                 c.eeprom_image.c_str(), c.trace.c_str());
    bool serial = host.power == 30;
    FUZZ_REQUIRE(c.serial_port == serial, "a %s board taken for the other kind", serial ? "serial" : "parallel");
    FUZZ_REQUIRE(serial || c.serial_in.empty(), "serial input on a parallel-port board");
}

void read_as(const std::string& path, const sim::HostSetup& host)
{
    auto config = sim::read_board_file(path, host);
    if (config) {
        check(*config, path, host);
        return;
    }
    const host::Failure& refusal = config.error();
    FUZZ_REQUIRE(refusal.status == 1, "the board file was refused with status %d", refusal.status);
    FUZZ_REQUIRE(!refusal.message.empty(), "the board file was refused without a word");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::init();
    std::string path = fuzz::write_file("board", fuzz::as_text(data, size));
    read_as(path, parallel_host());
    read_as(path, serial_host());
    return 0;
}
