// Board-file lines that set the PIC model the other way than its default where
// parts or sources differ. A run that programs or reads a chip as the programs
// do gives the same result on each of these boards; the comment says why.
// (protected_read changes what a protected 16C84 shows: the tests of protected
// chips name it in their own rows.)
#pragma once

#include <cctype>
#include <string>
#include <vector>

namespace support {

inline const std::vector<std::string> pic_setting_lines = {
    "",
    "cut_cycle = erased\n",          // the programs wait out every cycle
    "command_top_bits = ignored\n",  // they send codes 0-8 only, whose top bits are 0
    "data_address_bits = all\n",     // they reach the data EEPROM from a fresh reset, counter 0-63
    "erase_data = always\n",         // -z clears the data EEPROM byte by byte anyway
    "data_time_us = 20000\n",        // a data byte waits 20 ms
    "vpp_rise_us = 8\n",             // the lines stay low 100 us after MCLR rises
};

// "cut_cycle = erased\n" -> "cut_cycle_erased", "" -> "defaults": a test name part.
inline std::string setting_name(const std::string& line)
{
    if (line.empty())
        return "defaults";
    std::string name;
    for (char c : line) {
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '_')
            name += c;
        else if (c == '=')
            name += '_';
    }
    return name;
}

}  // namespace support
