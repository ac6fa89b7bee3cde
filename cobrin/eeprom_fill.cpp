/*
 * Lets a fill through only when the chip row is not a PIC's, and passes on fill_eeprom24's result
 * unchanged.
 */
#include "cobrin/eeprom_fill.h"

#include <string>

#include "device/chip_table.h"
#include "eeprom/eeprom24.h"
#include "host/fail.h"

namespace {

constexpr const char* on_a_pic = "-Z fills a 24Cxx; this is a PIC (use -z to clear it)";
constexpr const char* probe_missed =
    "\n  the probe found no 24Cxx: a low-voltage part (made for 100 kHz) may need i2cdelay = 2 in lp_cfg, "
    "or name the chip with -T 2408, -T 2416 or -T 2465";

}  // namespace

int fill_eeprom(Programmer& prog, std::uint16_t value, bool probed)
{
    // The chip row must be chosen before this call, since its type decides which way the run goes.
    if (prog.chip_p->type == chip_pic)
        host::fail(1, std::string(on_a_pic) + (probed ? probe_missed : ""));
    return fill_eeprom24(prog, value);
}
