// Intel hex records and files, in hex8 and hex16 counting:
// - a record that parses has the data its count announces, and a data record
//   written back by write_hex_record parses again as the same record;
// - a file that read_hex_file takes holds a data record and ends with its end
//   record, every ":" line is a record (after blanks, or the first line's
//   byte-order mark), and the lines are the file's own text;
//   one it refuses ends the run with status 2.
#include <string>
#include <string_view>
#include <vector>

#include "eeprom/intel_hex.h"
#include "fuzz/hex_lines.h"
#include "fuzz/support.h"

namespace {

bool same(const HexRecord& a, const HexRecord& b)
{
    return a.length == b.length && a.address == b.address && a.type == b.type && a.data == b.data;
}

// The record as write_hex_record writes it, when it can: it writes whole words,
// so hex8 records of an odd count or at an odd address have no such form.
std::optional<std::string> written_back(const HexRecord& r, int bytes_per_count)
{
    bool hex8 = bytes_per_count == 1;
    if (hex8 && (r.length % 2 != 0 || r.address % 2 != 0))
        return std::nullopt;
    std::vector<std::uint16_t> words;
    for (std::size_t i = 0; i + 1 < r.data.size(); i += 2)
        words.push_back(
            static_cast<std::uint16_t>(hex8 ? r.data[i] | r.data[i + 1] << 8 : r.data[i] << 8 | r.data[i + 1]));
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&text, &size);
    write_hex_record(out, static_cast<int>(words.size()), hex8 ? r.address / 2 : r.address, words.data(),
                     hex8 ? format_hex8 : format_hex16);
    std::fclose(out);
    std::string line(text, size);
    std::free(text);
    return line;
}

void check_record(const std::string& line, int bytes_per_count)
{
    HexParse parse = parse_hex_record(line, bytes_per_count);
    FUZZ_REQUIRE(parse.record.has_value() != !parse.fault.empty(), "a parse gives a record or a fault: \"%s\"",
                 parse.fault.c_str());
    if (!parse.record)
        return;
    const HexRecord& r = *parse.record;
    FUZZ_REQUIRE(r.data.size() == std::size_t{r.length} * bytes_per_count, "%zu data bytes for a count of %d",
                 r.data.size(), r.length);
    if (r.type != HexType::data)
        return;
    std::optional<std::string> again = written_back(r, bytes_per_count);
    if (!again)
        return;
    HexParse reparse = parse_hex_record(*again, bytes_per_count);
    FUZZ_REQUIRE(reparse.record && same(r, *reparse.record), "the record written back as %s reads as another (%s)",
                 again->c_str(), reparse.fault.c_str());
}

void check_file(std::string_view bytes, int bytes_per_count)
{
    std::FILE* f = fuzz::reading(bytes);
    host::Result<std::vector<HexLine>> read = read_hex_file(f, "input.hex", bytes_per_count);
    std::fclose(f);
    if (!read) {
        const host::Failure& refused = read.error();
        FUZZ_REQUIRE(refused.status == 2, "read_hex_file refused the file with status %d", refused.status);
        FUZZ_REQUIRE(refused.message.ends_with("; nothing was programmed"), "the refusal does not say so: %s",
                     refused.message.c_str());
        return;
    }
    const std::vector<HexLine>& lines = *read;
    bool data = false;
    std::string text;
    std::vector<fuzz::HexFileLine> expected = fuzz::hex_lines(bytes);
    for (const HexLine& line : lines) {
        bool record = expected.at(static_cast<std::size_t>(line.number - 1)).record.has_value();
        FUZZ_REQUIRE(line.record.has_value() == record, "line %d: \":\" and a record go together", line.number);
        data = data || (line.record && line.record->type == HexType::data && line.record->length > 0);
        text += line.text;
    }
    FUZZ_REQUIRE(data, "a file without a data record was taken");
    FUZZ_REQUIRE(lines.back().record && lines.back().record->type == HexType::end,
                 "the file was taken without ending on its end record");
    FUZZ_REQUIRE(bytes.substr(0, text.size()) == text, "the lines are not the file's text");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::init();
    std::string_view bytes = fuzz::as_text(data, size);
    for (const fuzz::HexFileLine& line : fuzz::hex_lines(bytes))
        if (line.record) {
            check_record(*line.record, 1);
            check_record(*line.record, 2);
        }
    check_file(bytes, 1);
    check_file(bytes, 2);
    return 0;
}
