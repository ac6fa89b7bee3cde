// The lp_cfg keywords, the settings of a Wiring they set, and the file's parser.
#pragma once

#include <cstdint>
#include <string>

#include "host/result.h"
#include "pins/wiring.h"

// Kinds of keyword (lptype).
constexpr std::int16_t kind_number = 1;
constexpr std::int16_t kind_pin = 2;
constexpr std::int16_t kind_pin_alias = 4;     // a second name for a pin keyword
constexpr std::int16_t kind_text = 8;          // kept as text ("port")
constexpr std::int16_t kind_variant = 0x4000;  // plus the board variant number

// The board variants a keyword names (the number Wiring::progtype holds): serial-port
// boards whose supply and MCLR share TxD, with no clock read-back.
constexpr std::int16_t serial_board = 4;                    // uniprogIV, br870
constexpr std::int16_t serial_board_no_eeprom_power = 875;  // br875: a 24Cxx gets no supply from it

struct lp_name {
    const char* name;
    std::int16_t lptype;
    std::int16_t Wiring::*value;
    std::string Wiring::*text = nullptr;  // kind_text only
};

// The keyword table: 22 rows and an end row.
constexpr int config_name_count = 22;
extern const lp_name config_names[config_name_count + 1];
// Rows "base" to "data_f": what the connection dump shows.
constexpr int config_dump_count = 12;

// Reads the file's settings: 0, or -1 when there is no such file. A mistake in
// it (an unknown key or pin, a number that does not fit, two keywords on one
// pin) is its failure (status 1), naming the file and line; the first one
// counts. `wiring` starts afresh.
host::Result<int> lpb_cfg_read(const char* filename, Wiring& wiring, int namec = config_name_count,
                               const lp_name namev[] = config_names);
// Whether the "port" line names an FTDI chip (ftdi, ftdi:..., ftdi-sim:...).
bool ftdi_port_named(const Wiring& wiring);
void lpb_dump_names(const Wiring& wiring, int namec = config_dump_count, const lp_name namev[] = config_names);
