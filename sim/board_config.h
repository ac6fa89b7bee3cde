// What a board file says: the chip in the socket, its image, the board's real
// wiring and its timing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/chip.h"
#include "sim/chip_changes.h"
#include "sim/eeprom24.h"
#include "sim/pic_facts.h"
#include "sim/pic_variants.h"

namespace sim {

// A PIC is one kind: which part it is, BoardConfig::pic says.
enum class ChipKind { none, pic, c24c08, c24c16, c24c65, passthrough, mm2 };

bool is_eeprom(ChipKind kind);

// One line of the board: a register bit (pin number, inversion included), a
// level it is stuck at, or nothing (a sense input left open reads a released,
// high line). A stuck or open sense input keeps the bit it is read through.
struct Wire {
    enum class Kind { pin, low, high, open };
    Kind kind = Kind::open;
    int pin = -1;
    bool operator==(const Wire&) const = default;
};

struct Wiring {
    Wire power, mclr, clock, data;  // driven by the host
    Wire clock_f, data_f;           // read by the host
    bool operator==(const Wiring&) const = default;
};

enum class EepromPower { line, always };

struct BoardConfig {
    std::string file;  // the board file, as named
    ChipKind chip = ChipKind::pic;
    PicVariant pic = PicVariant::pic16f84;  // the part, when chip is a PIC
    std::string image;         // path of the chip's image, empty: erased every run
    std::string eeprom_image;  // passthrough: the image of the 24C16 behind the PIC
    // PIC: the chips the socket holds later, their images as paths to open.
    std::vector<ChipChange> chip_changes;
    Wiring wiring;
    std::optional<std::uint64_t> program_time_us;
    std::optional<std::uint64_t> write_time_us;
    bool protect = false;
    std::vector<WornCell> worn;         // PIC cells that keep their old value
    std::uint16_t data_upper_bits = 0;  // what a PIC's data read shows above its 8 bits
    int mm2_cell = 397;                 // mm2: clock pulses per cell
    EepromPower eeprom_power = EepromPower::line;
    std::string trace;  // VCD file, empty: none
    // ftdi-sim: the fake chip sends back the samples of this many bytes, then
    // none (a chip that stopped clocking); none: all of them.
    std::optional<std::uint64_t> ftdi_silent_after;
    // lp_cfg's pins are on a serial port's registers: the board has its UART.
    bool serial_port = false;
    std::vector<std::uint8_t> serial_in;                  // what the target sends to the UART
    EraseData erase_data = EraseData::unprotecting;       // PIC: the erase sequence and the data EEPROM
    std::optional<std::uint64_t> data_time_us;            // PIC: a data EEPROM byte's cycle
    std::uint64_t vpp_rise_us = 0;                        // PIC: MCLR reaches Vpp this long after the write
    CutCycle cut_cycle = CutCycle::unchanged;             // PIC: what a cycle cut short leaves
    ProtectedRead protected_read = ProtectedRead::zeros;  // 16C84: program memory of a protected chip
    bool ignore_command_top_bits = false;                 // PIC: a command's top bits decoded or not
    std::uint16_t data_address_mask = 0;                  // PIC: the counter bits that pick a data byte; 0: the low ones
    std::uint16_t revision = 0;                           // PIC: the device ID's revision bits
    std::uint16_t osccal = 0x343C;                        // 12F629/675, 16F630/676: a fresh image's OSCCAL word
    unsigned bandgap = 1;                                 // the same: a fresh image's bandgap bits (13:12)
    std::uint16_t calibration = 0x2278;                   // 16F88x: a fresh image's word at 0x2009
    // The 24Cxx in the socket: the bus speed it is made for.
    I2cSpeed i2c_speed = I2cSpeed::khz400;
    // What its make does where makes differ, and its WP pin.
    bool a2_ignored = false;  // a 24C08 that answers 0xA8-0xAE too
    bool write_protect = false;
    CacheWindow cache_window = CacheWindow::aligned_block;
    ReadBlockBits read_block_bits = ReadBlockBits::counter;
    SecuritySelect security_select = SecuritySelect::nack;
};

// What lp_cfg says of the board: the default wiring, and no_power_C4C8.
struct HostSetup {
    int power = -1, mclr = -1, clock = -1, data = -1, clock_f = -1, data_f = -1;
    bool no_power_C4C8 = false;
    std::vector<int> gpio_lines;  // the line offset of each bit of the lines slot, as lp_cfg named them
};

}  // namespace sim
