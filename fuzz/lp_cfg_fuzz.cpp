// An lp_cfg, whatever it holds, is refused with status 1 (a mistake of a line),
// or leaves every pin unassigned (-1) or a valid pin whose register slot is
// marked in use, no two lines on one pin but power and MCLR, or data and its
// read-back, a board variant that exists, and the port text trimmed.
#include <iterator>
#include <string>

#include "fuzz/support.h"
#include "fuzz/valid_pin.h"
#include "pins/lp_cfg.h"

namespace {

struct NamedPin {
    const char* name;
    std::int16_t Wiring::*pin;
};

constexpr NamedPin pins[] = {{"power", &Wiring::power}, {"mclr", &Wiring::mclr},       {"clock", &Wiring::clock},
                             {"data", &Wiring::data},   {"clock_f", &Wiring::clock_f}, {"data_f", &Wiring::data_f}};

// The pins that two keywords of `pins` share, but power and MCLR, or data and data_f.
bool shares_a_pin_it_may_not(const Wiring& w)
{
    auto plain = [&w](const NamedPin& p) { return w.*p.pin & ~0x40; };
    for (std::size_t b = 1; b < std::size(pins); ++b)
        for (std::size_t a = 0; a < b && a < 4; ++a)
            if (w.*pins[a].pin >= 0 && w.*pins[b].pin >= 0 && plain(pins[a]) == plain(pins[b]) && !(a == 0 && b == 1) &&
                !(a == 3 && b == 5))
                return true;
    return false;
}

bool trimmed(const std::string& text)
{
    const char* blank = " \t\r\n";
    return text.empty() || (std::string(blank).find(text.front()) == std::string::npos &&
                            std::string(blank).find(text.back()) == std::string::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::init();
    static const std::string path = fuzz::write_file("lp_cfg", "");
    fuzz::write_file("lp_cfg", fuzz::as_text(data, size));
    Wiring w;
    host::Result<int> read = lpb_cfg_read(path.c_str(), w);
    if (!read) {
        FUZZ_REQUIRE(read.error().status == 1, "lp_cfg refused with status %d", read.error().status);
        FUZZ_REQUIRE(!read.error().message.empty(), "lp_cfg refused without saying why");
        return 0;
    }
    FUZZ_REQUIRE(*read == 0, "lpb_cfg_read returned %d for a file that exists", *read);
    for (const NamedPin& p : pins) {
        const int pin = w.*p.pin;
        FUZZ_REQUIRE(fuzz::no_pin_or_valid(pin), "%s = %d (0x%x) is no pin", p.name, pin, pin);
        if (pin >= 0)
            FUZZ_REQUIRE(w.ports_in_use & (1 << ((pin / 8) % 8)), "%s = 0x%x, but its slot is not in use (0x%x)",
                         p.name, pin, w.ports_in_use);
    }
    FUZZ_REQUIRE(!shares_a_pin_it_may_not(w),
                 "two keywords on one pin: power 0x%x mclr 0x%x clock 0x%x data 0x%x "
                 "clock_f 0x%x data_f 0x%x",
                 w.power, w.mclr, w.clock, w.data, w.clock_f, w.data_f);
    FUZZ_REQUIRE(w.progtype == -1 || w.progtype == serial_board || w.progtype == serial_board_no_eeprom_power,
                 "board variant %d", w.progtype);
    FUZZ_REQUIRE(trimmed(w.port), "port \"%s\" is not trimmed", w.port.c_str());
    return 0;
}
