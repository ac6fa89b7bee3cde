// What is in a board's socket, seen in one power-up and powered down again.
#pragma once

#include <cstdint>

#include "device/programmer.h"

enum class Socket { chip, empty, wrong_chip };

struct SocketLook {
    Socket what = Socket::empty;
    std::uint16_t id_word = 0x3FFF;  // the word at 0x2006 as read
};

// The device ID, read the way `part` enters programming mode. A part without
// one (the 16x84s) is seen by its answer to a read of its first data EEPROM
// byte: the chip drives the whole word, bits 13-8 low, where an empty socket
// leaves the data line to its pull-up and reads 0x3FFF.
SocketLook look_at_socket(Programmer& p, const chip_info& part);
