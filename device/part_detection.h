// The PIC in the socket found by its device ID (the word at 0x2006), and held
// against the row -T asked for before anything is written.
#pragma once

#include <cstdint>

#include "device/programmer.h"
#include "host/result.h"

// The word at 0x2006, from a fresh entry into programming mode in `order`.
std::uint16_t read_device_id(Programmer& p, EntryOrder order);

// The PIC row to use when the probe found no EEPROM (the ID read Vpp first,
// and supply first when nothing answered): `requested` (0: none was;
// else a part's row) held against the ID, which is named on the error stream
// when it is a known part's. 0x3FFF or 0x0000 (a 16C84, 16F83 or 16F84 has no ID) settles on the
// 16x84 row. An ID that contradicts the request, or one of no part known here,
// is refused (status 1) before anything is written, unless -F forces.
host::Result<int> settle_pic_row(Programmer& p, int requested);
