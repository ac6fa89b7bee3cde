// The supported chips, one row each, and the selection by the number after -T.
#pragma once

#include <cstdint>

// What the programming code needs to know of a PIC row: where the ID words, the
// configuration word and the data EEPROM sit in the chip's address space (the
// data EEPROM's 0x2100 is where hex files put it; the chip itself reaches it with
// its own commands), the bits a cell holds, and the waits after Begin Programming.
struct PicFacts {
    std::uint16_t id_address;
    std::uint16_t config_address;
    std::uint16_t data_address;
    std::uint16_t word_bits;        // the bits of a program or ID word
    std::uint16_t config_bits;      // the bits of the configuration word compared
    std::uint32_t program_wait_us;  // a program, ID or configuration word
    std::uint32_t data_wait_us;     // a data EEPROM byte
};

// What the host needs to know of a 24Cxx to address and write it; zero in the
// PIC rows, which the probe and the bench console still address as one-byte parts.
struct Eeprom24Facts {
    std::uint8_t page_size;       // bytes of one page write, aligned: a write never crosses it
    std::uint8_t address_bytes;   // word address bytes after the control byte
    std::uint8_t block_bits;      // control byte bits (of 3-1) that carry address bits 8 and up
    std::uint16_t write_time_us;  // the longest a page write's cycle may take
};

struct chip_info {
    const char* name;
    std::uint16_t nameval;      // the -T number; 0 marks "none" and the end of the table
    std::uint16_t chiptype;     // the row's own index
    std::int8_t type;           // chip_pic or chip_i2c_eeprom
    std::uint16_t prog_size;    // program words (PIC rows)
    std::uint16_t eeprom_size;  // data EEPROM bytes, or the EEPROM's size
    PicFacts pic;               // PIC rows; zero in the others
    Eeprom24Facts i2c;          // 24Cxx rows
};

constexpr std::int8_t chip_pic = 0;
constexpr std::int8_t chip_i2c_eeprom = 1;

constexpr int chip_rows = 7;
extern const chip_info chips[chip_rows];

// The row of the chip whose -T number is `number`: chip_row(2416) is the
// 24C16's. 0, the "none" row, when no row has it.
int chip_row(int number);

// The row index for a -T number (0 when unknown); a negative number lists the
// table on the standard error stream and gives -1.
int set_chiptype(int c);
