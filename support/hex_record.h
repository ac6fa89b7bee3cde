// Intel hex records as a test states them: the checksum is computed here.
#pragma once

#include <cstdio>
#include <string>

namespace support {

// An Intel hex record with its checksum: ":LLAAAATT<data>CC\n".
inline std::string hex_record(unsigned ll, unsigned address, unsigned type, const std::string& data_hex)
{
    unsigned sum = ll + (address >> 8) + (address & 0xFF) + type;
    for (std::size_t i = 0; i + 1 < data_hex.size(); i += 2)
        sum += static_cast<unsigned>(std::stoul(data_hex.substr(i, 2), nullptr, 16));
    char head[16], tail[8];
    std::snprintf(head, sizeof head, ":%02X%04X%02X", ll, address, type);
    std::snprintf(tail, sizeof tail, "%02X\n", (0x100 - (sum & 0xFF)) & 0xFF);
    return head + data_hex + tail;
}

}  // namespace support
