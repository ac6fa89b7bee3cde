// An lp_cfg, whatever it holds, is refused with status 1 (a mistake of a line),
// or leaves every pin unassigned (-1) or a valid pin whose register slot is
// marked in use, no two lines on one pin but power and MCLR, or data and its
// read-back, a board variant that exists, and the port text trimmed.
#include <iterator>
#include <string>

#include "fuzz/support.h"
#include "fuzz/valid_pin.h"
#include "pins/lp_cfg.h"
#include "pins/lp_io.h"

namespace {

struct NamedPin {
    const char* name;
    const std::int16_t* pin;
};

constexpr NamedPin pins[] = {{"power", &p_power}, {"mclr", &p_mclr},       {"clock", &p_clock},
                             {"data", &p_data},   {"clock_f", &p_clock_f}, {"data_f", &p_data_f}};

// The pins that two keywords of `pins` share, but power and MCLR, or data and data_f.
bool shares_a_pin_it_may_not()
{
    auto plain = [](const NamedPin& p) { return *p.pin & ~0x40; };
    for (std::size_t b = 1; b < std::size(pins); ++b)
        for (std::size_t a = 0; a < b && a < 4; ++a)
            if (*pins[a].pin >= 0 && *pins[b].pin >= 0 && plain(pins[a]) == plain(pins[b]) && !(a == 0 && b == 1) &&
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
    reset_config();
    reset_lpb();

    int result = 0;
    int status = fuzz::ending_of([&] { result = lpb_cfg_read(path.c_str(), config_name_count, config_names); });
    FUZZ_REQUIRE(status == -1 || status == 1, "lp_cfg ended the run with status %d", status);
    if (status != -1)
        return 0;
    FUZZ_REQUIRE(result == 0, "lpb_cfg_read returned %d for a file that exists", result);
    for (const NamedPin& p : pins) {
        FUZZ_REQUIRE(fuzz::no_pin_or_valid(*p.pin), "%s = %d (0x%x) is no pin", p.name, *p.pin, *p.pin);
        if (*p.pin >= 0)
            FUZZ_REQUIRE(lpb.ports_in_use & (1 << ((*p.pin / 8) % 8)), "%s = 0x%x, but its slot is not in use (0x%x)",
                         p.name, *p.pin, lpb.ports_in_use);
    }
    FUZZ_REQUIRE(!shares_a_pin_it_may_not(),
                 "two keywords on one pin: power 0x%x mclr 0x%x clock 0x%x data 0x%x "
                 "clock_f 0x%x data_f 0x%x",
                 p_power, p_mclr, p_clock, p_data, p_clock_f, p_data_f);
    FUZZ_REQUIRE(p_progtype == -1 || p_progtype == serial_board || p_progtype == serial_board_no_eeprom_power,
                 "board variant %d", p_progtype);
    FUZZ_REQUIRE(trimmed(port_setting()), "port \"%s\" is not trimmed", port_setting().c_str());
    return 0;
}
