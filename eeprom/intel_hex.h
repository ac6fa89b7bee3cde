// Intel hex records: layout, checksum, and reading a whole file with its checks.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "host/result.h"

constexpr int format_hex8 = 0;
constexpr int format_hex16 = 1;

enum class HexType : std::uint8_t {
    data = 0x00,
    end = 0x01,
    extended_segment = 0x02,
    start_segment = 0x03,
    extended_linear = 0x04,
    start_linear = 0x05,
};

struct HexRecord {
    std::uint8_t length = 0;    // LL: bytes (hex8) or words (hex16)
    std::uint16_t address = 0;  // AAAA
    HexType type = HexType::data;
    std::vector<std::uint8_t> data;  // the data field's bytes, as they stand in the line
};

// One line of a file: its text (with its line end) and, when it starts with
// ":" (after blanks, and on the first line after a UTF-8 byte-order mark), its
// record.
struct HexLine {
    std::string text;
    int number = 0;
    std::optional<HexRecord> record;
};

// Parses a line that starts with ":". `bytes_per_count` is 1 when LL counts
// bytes, 2 when it counts words (hex16). Returns the fault in words, or the record.
struct HexParse {
    std::optional<HexRecord> record;
    std::string fault;
};
HexParse parse_hex_record(const std::string& line, int bytes_per_count);

// Reads the whole file up to its end record and checks every record: syntax,
// data digits, checksum, type, extended addresses (only a zero upper address
// fits these chips). A fault is returned before anything is programmed:
// "<file> line <n>: <fault>; nothing was programmed" and status 2.
host::Result<std::vector<HexLine>> read_hex_file(std::FILE* fp, const std::string& name, int bytes_per_count);

// One data record of `reclen` words at word address `loc`: hex8 doubles count
// and address and writes each word low byte first; hex16 writes high byte first.
void write_hex_record(std::FILE* fp, int reclen, int loc, const std::uint16_t* data, int format);

// A fault found in an input file (status 2), as the run ends with it:
// "<file> line <n>: <fault>; nothing was programmed".
host::Failure input_refused(const std::string& name, int line, const std::string& fault);
