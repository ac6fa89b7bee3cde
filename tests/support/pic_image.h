// Reads a simulated PIC's image file: program words, the configuration space
// 0x2000-0x2007 and the data EEPROM, in the chip's own address space.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

namespace testing_support {

class PicImageFile {
public:
    explicit PicImageFile(const std::string& path, unsigned words = 1024)
        : words_(words)
    {
        std::ifstream in(path, std::ios::binary);
        bytes_.assign(std::istreambuf_iterator<char>(in), {});
    }
    bool present() const { return bytes_.size() == words_ * 2 + 16 + 64; }
    // 0..words-1 program memory, 0x2000-0x2007, 0x2100 + n data EEPROM.
    unsigned at(unsigned address) const
    {
        if (address >= 0x2100)
            return byte(words_ * 2 + 16 + (address - 0x2100));
        unsigned index = address >= 0x2000 ? words_ + (address - 0x2000) : address;
        return byte(2 * index) | (byte(2 * index + 1) << 8);
    }
    bool erased() const
    {
        for (unsigned i = 0; i < words_ * 2 + 16; i += 2)
            if (byte(i) != 0xFF || byte(i + 1) != 0x3F)
                return false;
        for (unsigned i = words_ * 2 + 16; i < bytes_.size(); ++i)
            if (byte(i) != 0xFF)
                return false;
        return true;
    }

private:
    unsigned byte(unsigned i) const { return static_cast<unsigned char>(bytes_.at(i)); }
    unsigned words_;
    std::string bytes_;
};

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

}  // namespace testing_support
