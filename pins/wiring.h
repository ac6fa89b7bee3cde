// What lp_cfg says of a board: the pins each line is on, the port and the
// settings that go with them. A run keeps its own (Programmer::wiring); the
// functions that need a part of it take it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Wiring {
    std::int16_t base = 0;      // I/O address of the port's first register
    std::int16_t loopcnt = -1;  // "loop": passes of the busy loop; negative: the processor class decides
    std::int16_t no_power_C4C8 = 0;
    std::int16_t progtype = -1;  // the board variant named, if any
    std::int16_t power = -1;
    std::int16_t mclr = -1;
    std::int16_t clock = -1;
    std::int16_t data = -1;
    std::int16_t clock_f = -1;
    std::int16_t data_f = -1;
    // Microseconds a serial port's modem status is given to follow an output
    // change before it is sampled; negative: as the port's driver needs, 0: no wait.
    std::int16_t sense_us = -1;
    // Extra microseconds per I2C line change, for a slow (100 kHz) 24Cxx; 0: none.
    std::int16_t i2cdelay = 0;
    // The board's own times around a power-up: the supply off long enough for
    // the chip to reset, and the capacitor behind the supply switch charged
    // before MCLR is touched (a board with a bleeder resistor needs less).
    std::int16_t power_off_ms = 200;
    std::int16_t charge_ms = 2000;
    // How the chip goes back to address 0 within a run: "power" cycles the
    // supply; "mclr" takes MCLR to 0 and back to Vpp with the target powered, for
    // a board whose MCLR line pulls to ground (parts that need Vpp before Vdd
    // are power-cycled all the same).
    std::string reset = "power";
    std::string port;  // the "port" row's value, trimmed (empty: chosen from the base)
    // The folder of the lp_cfg read, with its final "/" (empty: the current
    // folder): a board file named by "port = sim:FILE" is looked up from there.
    std::string folder;

    std::int16_t ports_in_use = 0;  // bit i: a pin is in register slot i
    // Whether a pin text named an FTDI chip's bit-bang pin (D0-D7, TXD ...): those
    // share the lines slot with GPIO lines, so the two are told apart.
    bool bit_bang_named = false;
    // The GPIO lines named ("gpio17"), each given a bit of the lines slot in the
    // order first named: the line offset of each bit, bit 0 first.
    std::vector<int> gpio_lines;

    bool resets_by_mclr() const { return reset == "mclr"; }
};
