// What "port = ftdi..." names: which chip (vendor, product, serial) and which
// interface of a dual one.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace host {

struct FtdiPort {
    int vendor = 0x0403;
    std::vector<int> products;  // tried in this order
    std::string serial;         // empty: any
    int interface = 0;          // 0 the first, 1 = A, 2 = B
    bool operator==(const FtdiPort&) const = default;
};

// "ftdi", "ftdi:VID:PID", "ftdi:VID:PID:SERIAL", each with ":A" or ":B" for the
// interface (VID and PID in hexadecimal); nothing when it is none of them.
std::optional<FtdiPort> read_ftdi_port(const std::string& port);

// "0403:6001", the way lsusb shows it.
std::string usb_id(int vendor, int product);

}  // namespace host
