// The file loaders that cobrin's options hand their work to.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "device/pic_driver.h"
#include "eeprom/intel_hex.h"

// `name`: the file as the user named it, for messages about its content. Each
// returns the cells it left not holding what the file asks, or the file's fault
// found before anything is programmed (status 2).
host::Result<int> programIntel(Programmer& prog, std::FILE* f, int format, const std::string& name);
// A pictools file on a part it cannot describe (not an '84) is refused (status 1).
host::Result<int> programPicTools(Programmer& prog, std::FILE* f, const std::string& name);
