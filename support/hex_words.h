// An Intel hex file of a PIC, read back as the 14-bit words it names: the
// 8-bit layout (inhx8m, inhx32) an assembler writes and a dump gives, where
// word a is bytes 2a (low) and 2a+1 (high). Tests hold a chip against it.
#pragma once

#include <cstdint>
#include <map>
#include <sstream>
#include <string>

namespace support {

struct HexWords {
    std::map<unsigned, unsigned> words;  // word address -> value
    std::string error;                   // the first line not read, "" when all were
};

namespace hex_words_detail {

inline unsigned byte_at(const std::string& line, std::size_t i)
{
    return static_cast<unsigned>(std::stoul(line.substr(1 + 2 * i, 2), nullptr, 16));
}

// One record into `bytes` (byte address -> value); false when it is not one.
inline bool take_record(const std::string& line, unsigned& upper, std::map<unsigned, unsigned>& bytes, bool& ended)
{
    if (line.size() < 11 || line[0] != ':' || line.size() % 2 == 0 ||
        line.find_first_not_of("0123456789ABCDEFabcdef", 1) != std::string::npos)
        return false;
    const std::size_t count = (line.size() - 1) / 2;
    unsigned sum = 0;
    for (std::size_t i = 0; i < count; ++i)
        sum += byte_at(line, i);
    const unsigned length = byte_at(line, 0);
    if ((sum & 0xFF) != 0 || length + 5 != count)
        return false;
    const unsigned address = (byte_at(line, 1) << 8) | byte_at(line, 2);
    switch (byte_at(line, 3)) {
    case 0:
        for (unsigned i = 0; i < length; ++i)
            bytes[upper + address + i] = byte_at(line, 4 + i);
        return true;
    case 1: ended = true; return true;
    case 4: upper = ((byte_at(line, 4) << 8) | byte_at(line, 5)) << 16; return length == 2;
    default: return false;
    }
}

}  // namespace hex_words_detail

inline HexWords hex_words(const std::string& text)
{
    HexWords out;
    std::map<unsigned, unsigned> bytes;
    unsigned upper = 0;
    bool ended = false;
    std::istringstream lines(text);
    for (std::string line; !ended && std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!hex_words_detail::take_record(line, upper, bytes, ended)) {
            out.error = "not a record: \"" + line + "\"";
            return out;
        }
    }
    if (!ended)
        out.error = "no end record";
    for (const auto& [address, value] : bytes)
        out.words[address / 2] |= address % 2 ? value << 8 : value;
    return out;
}

}  // namespace support
