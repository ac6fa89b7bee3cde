#include "device/chip_table.h"

#include <cstdio>

namespace {

// Both PIC rows. A 16F84's data EEPROM byte may take 20 ms (Microchip's 16F84
// documents, as peer programmers cite them), longer than a program word's cycle.
constexpr PicFacts pic16x84_family = {0x2000, 0x2007, 0x2100, 0x3FFF, 0x1F, 15000, 20000};

}  // namespace

const chip_info chips[chip_rows] = {
    {"NONE ", 0, 0, chip_pic, 0, 0, {}},
    {"16x84", 1684, 1, chip_pic, 1024, 64, pic16x84_family},
    {"16x64", 1664, 2, chip_pic, 2048, 64, pic16x84_family},
    {"24c16", 2416, 3, chip_i2c_eeprom, 0, 2048, {}},
    {"24c08", 2408, 4, chip_i2c_eeprom, 0, 1024, {}},
    {"24c65", 2465, 5, chip_i2c_eeprom, 0, 8192, {}},
    {"NONE ", 0, 0, chip_pic, 0, 0, {}},
};

std::int16_t chiptype = 0;
const chip_info* chip_p = nullptr;

int chip_row(int number)
{
    int i = 1;
    while (chips[i].nameval != number && chips[i].nameval != 0)
        ++i;
    return chips[i].chiptype;
}

int set_chiptype(int c)
{
    if (c > 0)
        return chip_row(c);
    if (c == 0)
        return chips[0].chiptype;
    std::fprintf(stderr, " chips:");
    for (int i = 1; chips[i].nameval != 0; ++i)
        std::fprintf(stderr, " %d", chips[i].nameval);
    std::fprintf(stderr, "\n");
    return -1;
}
