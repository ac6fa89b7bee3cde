// Filling, loading and dumping 24Cxx serial EEPROMs.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "device/programmer.h"
#include "host/result.h"

void write_ver_errEE(const char* s, const std::uint8_t* buf, std::uint16_t adr, std::uint16_t len);
// Each of these returns the pages it left not holding what was asked: no
// acknowledge after their write, or a read-back that differs. Every page is
// read back, with or without -a; a load over the pass-through link reads its
// pages back once the whole file is written.
//
// fill_eeprom24 fills the whole chip, page by page: with `val` when it is a
// byte, else with the address pattern (each page starts with its own address,
// high byte first).
int fill_eeprom24(Programmer& p, std::uint16_t val);
inline int ResetEE(Programmer& p, std::uint16_t val) { return fill_eeprom24(p, val); }  // its older name
int programEE(Programmer& p, int addr, int count, const std::uint8_t* ibuf);
// `name`: the file as the user named it, for messages about its content. Returns
// the pages that failed, or the file's fault before anything is written.
host::Result<int> programEEIntel(Programmer& p, std::FILE* fp, int format, const std::string& name);
// Writes bytes [min_addr, max_addr) of the EEPROM to standard output as Intel hex records.
void dumphexEEData(Programmer& p, std::uint16_t min_addr, std::uint16_t max_addr, int format);
