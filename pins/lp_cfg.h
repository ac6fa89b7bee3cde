// The lp_cfg keywords, the variables they set, and the file's parser.
#pragma once

#include <cstdint>
#include <string>

#include "host/delay.h"  // p_loopcnt

extern std::int16_t p_power;
extern std::int16_t p_mclr;
extern std::int16_t p_clock;
extern std::int16_t p_data;
extern std::int16_t p_clock_f;
extern std::int16_t p_data_f;
extern std::int16_t p_no_power_C4C8;
extern std::int16_t p_progtype;
// Microseconds a serial port's modem status is given to follow an output
// change before it is sampled; negative: as the port's driver needs, 0: no wait.
extern std::int16_t p_sense_us;
// Extra microseconds per I2C line change, for a slow (100 kHz) 24Cxx; 0: none.
extern std::int16_t p_i2cdelay;

// Kinds of keyword (lptype).
constexpr std::int16_t kind_number = 1;
constexpr std::int16_t kind_pin = 2;
constexpr std::int16_t kind_pin_alias = 4;     // a second name for a pin keyword
constexpr std::int16_t kind_text = 8;          // kept as text ("port")
constexpr std::int16_t kind_variant = 0x4000;  // plus the board variant number

// The board variants a keyword names (the number p_progtype holds): serial-port
// boards whose supply and MCLR share TxD, with no clock read-back.
constexpr std::int16_t serial_board = 4;                    // uniprogIV, br870
constexpr std::int16_t serial_board_no_eeprom_power = 875;  // br875: a 24Cxx gets no supply from it

struct lp_name {
    const char* name;
    std::int16_t lptype;
    std::int16_t* value;
    std::string* text = nullptr;  // kind_text only
};

// The keyword table: 19 rows and an end row.
constexpr int config_name_count = 19;
extern lp_name config_names[config_name_count + 1];
// Rows "base" to "data_f": what the connection dump shows.
constexpr int config_dump_count = 12;

// Reads the file's settings; a mistake in it (an unknown key or pin, a number
// that does not fit, two keywords on one pin) ends the program (status 1),
// naming the file and line, before any port is opened. -1: no such file.
int lpb_cfg_read(const char* filename, int namec, lp_name namev[]);
// "port": which backend reaches the board, trimmed (empty: chosen from the base).
const std::string& port_setting();
// Whether the last lp_cfg read named an FTDI chip's bit-bang pins (D0-D7, TXD ...).
bool bit_bang_pins_named();
// Whether the "port" line names an FTDI chip (ftdi, ftdi:..., ftdi-sim:...).
bool ftdi_port_named();
void lpb_dump_names(int namec, lp_name namev[]);

// Configuration variables back to their start values (tests).
void reset_config();
