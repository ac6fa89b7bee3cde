// Filling, loading and dumping 24Cxx serial EEPROMs.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// Nonzero: the EEPROM is a 24C16 behind a PIC running the loader, reached over
// the pass-through link (only tavrel sets it).
extern std::int16_t EEWrThru;
void write_ver_errEE(const char* s, const std::uint8_t* buf, std::uint16_t adr, std::uint16_t len);
// Each of these returns the pages it left not holding what was asked: no
// acknowledge after their write, or a read-back that differs. Every page is
// read back, with or without -a; a load over the pass-through link reads its
// pages back once the whole file is written.
//
// fill_eeprom24 fills the whole chip, page by page: with `val` when it is a
// byte, else with the address pattern (each page starts with its own address,
// high byte first).
int fill_eeprom24(std::uint16_t val);
inline int ResetEE(std::uint16_t val) { return fill_eeprom24(val); }  // its older name
int programEE(int addr, int count, const std::uint8_t* ibuf);
// `name`: the file as the user named it, for messages about its content.
int programEEIntel(std::FILE* fp, int format, const std::string& name);
// Writes bytes [min_addr, max_addr) of the EEPROM to standard output as Intel hex records.
void dumphexEEData(std::uint16_t min_addr, std::uint16_t max_addr, int format);

// Back to the start values (tests).
void reset_eeprom_state();
