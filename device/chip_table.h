// The supported chips, one row each, and the selection by the number or the
// name after -T.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// How a PIC family erases. The 16x84s know only the code-protect disable
// sequence; the flash parts after them have bulk erases.
enum class PicErase : std::uint8_t {
    // 1, 7, Begin Programming, 1, 7 with the counter at the configuration word;
    // the data EEPROM is then cleared byte by byte, since some makes erase it
    // only when protection goes off.
    protect_off,
    // The same sequence, which a protected part needs, then Bulk Erase Program
    // Memory from the configuration space (the ID words go too) and Bulk Erase
    // Data Memory, each begun by Begin Programming.
    protect_off_then_bulk,
    // Bulk Erase Program Memory from the configuration space and Bulk Erase
    // Data Memory, each timed by the chip from its command.
    bulk_self_timed,
    // Load Configuration, then Chip Erase: program memory, ID words,
    // configuration word and data EEPROM, protected or not.
    chip_erase,
    // The disable sequence at the configuration word, then once more after a
    // Load Data for Data Memory for the data EEPROM: parts without bulk erases.
    protect_off_program_and_data,
};

// How a family writes a word (or a data byte) once it is loaded.
enum class PicWrite : std::uint8_t {
    // Begin Programming (0x08), timed by the chip: the cell erased and written.
    begin,
    // Begin Programming (0x08), timed by the chip, but a flash word only takes
    // 0 bits: a cell that needs a 1 back needs an erase first.
    begin_program_only,
    // Begin Programming Only (0x18), ended by End Programming (0x17) once the
    // wait is over; a flash word only takes 0 bits, as above.
    program_only_ended,
    // Begin Programming (0x08) erases, ended by 0x17, then 0x18 writes, ended
    // by 0x17: a data byte of a part whose 0x08 is an erase.
    erase_then_program_ended,
    // Begin Programming Only (0x18), timed by the chip: the cell written
    // without its erase, so it only takes 0 bits.
    program_only,
};

// Which rises first on the way into programming mode. Vpp first keeps a part
// whose configuration runs its internal oscillator with MCLR off from running
// its program (and driving clock and data) before programming mode.
enum class EntryOrder : std::uint8_t { vdd_first, vpp_first };

// What the programming code needs to know of a PIC row: where the ID words, the
// configuration word and the data EEPROM sit in the chip's address space (the
// data EEPROM's 0x2100 is where hex files put it; the chip itself reaches it with
// its own commands), the bits a cell holds, how the part is erased, protected,
// entered and identified, and the waits after Begin Programming.
struct PicFacts {
    std::uint16_t id_address;
    std::uint16_t config_address;
    std::uint16_t data_address;
    std::uint16_t word_bits;        // the bits of a program or ID word
    std::uint16_t config_bits;      // the configuration bits compared: the user's, never a calibration
    std::uint32_t program_wait_us;  // a program, ID or configuration word
    std::uint32_t data_wait_us;     // a data EEPROM byte
    std::uint32_t erase_wait_us;    // each erase step
    PicErase erase;
    EntryOrder entry;
    std::uint16_t device_id;      // the word at 0x2006 with its revision bits clear; 0: the part has none
    std::uint16_t revision_bits;  // the bits of 0x2006 that give the revision
    std::uint16_t cp_bits;        // configuration bits that protect program memory when not all 1
    std::uint16_t cpd_bits;       // the same for the data EEPROM; 0: no bit of its own
    std::uint16_t osccal_address; // the factory's oscillator calibration word, kept; 0: none
    std::uint16_t bandgap_bits;   // the factory's calibration bits of the configuration word, kept
    // Program words written together: the chip's write latches, a block aligned
    // to their number, written by Begin Programming with the counter on its
    // last word. 1: each word on its own.
    std::uint16_t latches;
    PicWrite word_write;  // program, ID and configuration words
    PicWrite data_write;  // data EEPROM bytes
    std::uint16_t config2_bits;         // the bits of CONFIG2 at 0x2008; 0: the part has none
    std::uint16_t calibration_address;  // a factory calibration word in the configuration space, kept; 0: none
    // Where the counter stands for data EEPROM byte 0 when it comes from the
    // configuration space (Load Configuration, then Increment Address): only its
    // low bits select the byte, so no reset is needed to reach the EEPROM. 0: the
    // EEPROM is reached from a fresh reset only (the 16x84s, where which bits
    // select the byte is not known for sure).
    std::uint16_t data_window;
    // The fastest cycle for a program word (a block of latches) or a data byte
    // an erase has just cleared, and its wait: what cobrin -e writes with.
    PicWrite erased_word_write;
    std::uint32_t erased_word_wait_us;
    PicWrite erased_data_write;
    std::uint32_t erased_data_wait_us;
};

// Whether a word written so can only clear bits.
constexpr bool clears_bits_only(PicWrite w)
{
    return w == PicWrite::begin_program_only || w == PicWrite::program_only_ended || w == PicWrite::program_only;
}

// What the host needs to know of a 24Cxx to address and write it; zero in the
// PIC rows, which the probe and the bench console still address as one-byte parts.
struct Eeprom24Facts {
    std::uint8_t page_size;       // bytes of one page write, aligned: a write never crosses it
    std::uint8_t address_bytes;   // word address bytes after the control byte
    std::uint8_t block_bits;      // control byte bits (of 3-1) that carry address bits 8 and up
    std::uint16_t write_time_us;  // the longest a page write's cycle may take
};

struct chip_info {
    const char* name;           // what -T takes, whatever the case; the rows of the first
                                // table printed it in the chip line, as they still do
    std::uint16_t nameval;      // the -T number; 0: the row has none
    std::uint16_t chiptype;     // the row's own index
    std::int8_t type;           // chip_pic or chip_i2c_eeprom
    std::uint16_t prog_size;    // program words (PIC rows)
    std::uint16_t eeprom_size;  // data EEPROM bytes, or the EEPROM's size
    PicFacts pic;               // PIC rows; zero in the others
    Eeprom24Facts i2c;          // 24Cxx rows
};

constexpr std::int8_t chip_pic = 0;
constexpr std::int8_t chip_i2c_eeprom = 1;

// Row 0 is "none"; rows 1-5 are the numbered rows of old, the parts follow.
constexpr int chip_rows = 39;
extern const chip_info chips[chip_rows];

// The row of the chip whose -T number is `number`: chip_row(2416) is the
// 24C16's. 0, the "none" row, when no row has it.
int chip_row(int number);

// The row whose name is `name`, whatever its case (-T 16F628A), if one is.
std::optional<int> chip_row_named(const std::string& name);

// The row index for a -T number (0 when unknown); a negative number lists the
// table on the standard error stream and gives -1.
int set_chiptype(int c);

// The row of the part whose device ID (the word at 0x2006) is `word`, if one is.
std::optional<int> chip_row_of_id(std::uint16_t word);

// A PIC's name as a data sheet gives it: "PIC16F628A"; the row name for the
// rows that stand for several parts ("16x84").
std::string part_name(const chip_info& row);
