#include "device/chip_table.h"

#include <cstdio>

namespace {

// Both PIC rows. A 16F84's data EEPROM byte may take 20 ms (Microchip's 16F84
// documents, as peer programmers cite them), longer than a program word's cycle.
constexpr PicFacts pic16x84_family = {0x2000, 0x2007, 0x2100, 0x3FFF, 0x1F, 15000, 20000};

// 24C08 and 24C16: 16-byte pages, block bits 9-8 (bit 3 is the 24C08's A2 pin)
// and 10-8 in the control byte, a write cycle of at most 5 ms, 10 ms on older
// parts. 24C65: two address bytes and 8-byte pages that its 64-byte cache takes
// in one write, 5 ms each, so a 16-byte page write fills two of them.
constexpr Eeprom24Facts c24c16{16, 1, 0x0E, 10000};
constexpr Eeprom24Facts c24c08{16, 1, 0x06, 10000};
constexpr Eeprom24Facts c24c65{16, 2, 0x00, 10000};

}  // namespace

const chip_info chips[chip_rows] = {
    {"NONE ", 0, 0, chip_pic, 0, 0, {}, {}},
    {"16x84", 1684, 1, chip_pic, 1024, 64, pic16x84_family, {}},
    {"16x64", 1664, 2, chip_pic, 2048, 64, pic16x84_family, {}},
    {"24c16", 2416, 3, chip_i2c_eeprom, 0, 2048, {}, c24c16},
    {"24c08", 2408, 4, chip_i2c_eeprom, 0, 1024, {}, c24c08},
    {"24c65", 2465, 5, chip_i2c_eeprom, 0, 8192, {}, c24c65},
    {"NONE ", 0, 0, chip_pic, 0, 0, {}, {}},
};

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
