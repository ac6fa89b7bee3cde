/*
 * Turns Intel hex text into checked records, and words back into such text. read_hex_file takes
 * one line at a time, lets record_start find the colon, hands the rest to parse_hex_record, and
 * has check_whole_file judge the file once reading stops. The first fault is returned in place of
 * the lines, so a caller never gets part of a file. write_hex_record stands apart and computes its
 * own checksum.
 */
#include "eeprom/intel_hex.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "host/input_file.h"

namespace {

constexpr int data_position = 9;  // after ":LLAAAATT"
int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    // tolower is undefined for negative values other than EOF, which a byte above 0x7F becomes
    // where char is signed.
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// The byte at `pos` (two hex digits), or -1.
int hex_byte(const std::string& s, std::size_t pos)
{
    // Too few characters left count like bad digits, so a caller may ask past the end of a short
    // line.
    if (pos + 1 >= s.size())
        return -1;
    int hi = hex_digit(s[pos]), lo = hex_digit(s[pos + 1]);
    return hi < 0 || lo < 0 ? -1 : hi * 16 + lo;
}

// Keeps the low byte only, so a negated sum prints as the checksum it calls for: -0x1A3 gives 5D.
std::string hex2(int v)
{
    char text[8];
    std::snprintf(text, sizeof text, "%02X", v & 0xFF);
    return text;
}

bool known_type(int t) { return t >= 0 && t <= 5; }

std::string check_upper_address(const HexRecord& r)
{
    bool extended = r.type == HexType::extended_segment || r.type == HexType::extended_linear;
    if (!extended)
        return "";
    // The size is tested first because the next test reads both bytes.
    if (r.data.size() != 2)
        return "an extended address record needs two data bytes";
    if (r.data[0] || r.data[1])
        return "extended address 0x" + hex2(r.data[0]) + hex2(r.data[1]) + " lies beyond every address of these chips";
    return "";
}

}  // namespace

HexParse parse_hex_record(const std::string& line, int bytes_per_count)
{
    // Trailing blanks and the line end must go: the length is compared exactly below.
    std::string s = line;
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.pop_back();
    // LL, the two address bytes and the type, at positions 1, 3, 5 and 7. The colon at 0 is left
    // to the caller.
    int head[4];
    for (int i = 0; i < 4; ++i)
        if ((head[i] = hex_byte(s, 1 + 2 * i)) < 0)
            return {std::nullopt, "not a record: \":LLAAAATT\" expected"};
    if (!known_type(head[3]))
        return {std::nullopt, "unknown record type " + hex2(head[3])};

    HexRecord r;
    r.length = static_cast<std::uint8_t>(head[0]);
    r.address = static_cast<std::uint16_t>(head[1] * 256 + head[2]);
    r.type = static_cast<HexType>(head[3]);
    std::size_t bytes = static_cast<std::size_t>(r.length) * bytes_per_count;
    // Two digits for each data byte and two for the checksum: an LL of 02 needs 15 characters when
    // it counts bytes, 19 when it counts words.
    std::size_t expected = data_position + 2 * bytes + 2;
    if (s.size() < expected)
        return {std::nullopt, "the record announces " + std::to_string(bytes) + " data bytes but holds fewer"};
    if (s.size() > expected)
        return {std::nullopt, "the record holds more than the " + std::to_string(bytes) + " data bytes it announces"};

    // LL enters the sum as written, even when it counts words.
    int sum = head[0] + head[1] + head[2] + head[3];
    for (std::size_t i = 0; i < bytes; ++i) {
        int b = hex_byte(s, data_position + 2 * i);
        if (b < 0)
            return {std::nullopt, "a data byte is not two hex digits"};
        r.data.push_back(static_cast<std::uint8_t>(b));
        sum += b;
    }
    int checksum = hex_byte(s, data_position + 2 * bytes);
    if (checksum < 0)
        return {std::nullopt, "the checksum is not two hex digits"};
    // A good record and its checksum add up to a multiple of 256: the end record's bytes sum to 1,
    // and FF makes that 0x100.
    if (((sum + checksum) & 0xFF) != 0)
        return {std::nullopt,
                "checksum " + hex2(checksum) + " does not match the record (" + hex2(-sum) + " expected)"};
    if (std::string fault = check_upper_address(r); !fault.empty())
        return {std::nullopt, fault};
    if (r.type == HexType::end && r.length != 0)
        return {std::nullopt, "an end record carries no data, this one " + std::to_string(bytes) + " bytes"};
    return {r, ""};
}

host::Failure input_refused(const std::string& name, int line, const std::string& fault)
{
    return {2, name + " line " + std::to_string(line) + ": " + fault + "; nothing was programmed"};
}

namespace {

bool holds_data(const HexLine& line)
{
    return line.record && line.record->type == HexType::data && line.record->length > 0;
}

// What the whole file must be besides good records: readable to its end, with
// something to program, and not cut short before its end record.
host::Status check_whole_file(std::FILE* fp, const std::string& name, const std::vector<HexLine>& lines, bool ended)
{
    // A read error also stops the reading early, so it is tested before the faults it would
    // otherwise be taken for.
    if (std::ferror(fp))
        return host::input_unreadable(name, errno);
    bool data = false;
    for (const HexLine& line : lines)
        data = data || holds_data(line);
    if (!data)
        return host::Failure{2, name + ": no data records; nothing was programmed"};
    // A data record was found above, so lines has a last element.
    if (!ended)
        return input_refused(name, lines.back().number,
                             "the file ends here without its end record (:00000001FF): it may have been cut short");
    return {};
}

}  // namespace

namespace {

// Where the record of a line starts, or npos for a comment. An editor may put a
// UTF-8 byte-order mark at the start of the file and blanks before a record;
// skipping such a line as a comment would leave its words unprogrammed, so the
// record is read. Any other text before the ":" makes the line a comment.
std::size_t record_start(const std::string& text, bool first_line)
{
    constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";
    std::size_t at = first_line && text.starts_with(byte_order_mark) ? byte_order_mark.size() : 0;
    // A blank line gives npos, which must be ruled out before text[at] is read.
    at = text.find_first_not_of(" \t", at);
    return at != std::string::npos && text[at] == ':' ? at : std::string::npos;
}

}  // namespace

host::Result<std::vector<HexLine>> read_hex_file(std::FILE* fp, const std::string& name, int bytes_per_count)
{
    std::vector<HexLine> lines;
    std::string text;
    bool ended = false;
    std::size_t total = 0;
    // Stops after the end record; whatever follows it in the file is not read.
    for (int number = 1; !ended; ++number) {
        host::Result<bool> more = host::read_input_line(fp, text, total, name);
        if (!more)
            return more.error();
        if (!*more)
            break;
        // Comment lines are kept too, without a record, so callers must test for one.
        HexLine line{text, number, std::nullopt};
        if (std::size_t start = record_start(text, number == 1); start != std::string::npos) {
            // Cut at the colon, because the parser counts its positions from there; the stored
            // text stays whole.
            HexParse parse = parse_hex_record(line.text.substr(start), bytes_per_count);
            if (!parse.record)
                return input_refused(name, number, parse.fault);
            line.record = parse.record;
        }
        lines.push_back(line);
        ended = line.record && line.record->type == HexType::end;
    }
    if (host::Status whole = check_whole_file(fp, name, lines, ended); !whole)
        return whole.error();
    return lines;
}

void write_hex_record(std::FILE* fp, int reclen, int loc, const std::uint16_t* data, int format)
{
    // Any other format is written as hex16. With hex8, 8 words at word address 8 become 16 bytes
    // at 0x0010.
    bool hex8 = format == format_hex8;
    int count = hex8 ? 2 * reclen : reclen;
    int address = hex8 ? 2 * loc : loc;
    std::fprintf(fp, ":%02X%04X00", count & 0xFF, address & 0xFFFF);
    // Only the sum's low byte matters, so the address needs no mask: 0x0120 adds 0x01 + 0x120 =
    // 0x121, which ends in 0x21 like 0x01 + 0x20. The type 00 adds nothing.
    int sum = count + (address >> 8) + address;
    for (int i = 0; i < reclen; ++i) {
        int first = hex8 ? data[i] & 0xFF : (data[i] >> 8) & 0xFF;
        int second = hex8 ? (data[i] >> 8) & 0xFF : data[i] & 0xFF;
        std::fprintf(fp, "%02X%02X", first, second);
        sum += first + second;
    }
    std::fprintf(fp, "%02X\n", -sum & 0xFF);
}
