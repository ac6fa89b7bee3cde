#include "lorrix/calibration_note.h"

#include <cstdio>
#include <string>

#include "device/pic_calibration.h"

namespace {

// The bits under `mask`, highest first: "01" for bits 13:12 of 0x1000.
std::string bits_of(unsigned word, unsigned mask)
{
    std::string text;
    for (int bit = 15; bit >= 0; --bit)
        if (mask & (1u << bit))
            text += (word >> bit) & 1 ? '1' : '0';
    return text;
}

}  // namespace

void note_calibration(Programmer& prog)
{
    const PicFacts& f = prog.chip_p->pic;
    if (f.osccal_address == 0)
        return;
    remember_calibration(prog);
    // A word that is no RETLW has been said to be lost already.
    if (prog.failed() || !prog.pic.osccal_read || !prog.pic.bandgap_read || (prog.pic.osccal & 0x3F00) != 0x3400)
        return;
    char text[200];
    std::snprintf(text, sizeof text,
                  "OSCCAL word 0x%04X at 0x%04X, bandgap bits %s (the factory's calibration: cobrin keeps them)",
                  prog.pic.osccal, f.osccal_address, bits_of(prog.pic.bandgap, f.bandgap_bits).c_str());
    std::fputs(text, stderr);
    std::fputc('\n', stderr);
}
