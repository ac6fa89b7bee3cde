/*
 * Checks Intel hex text in both directions: single lines through parse_hex_record, whole files
 * through read_hex_file, and output through write_hex_record. Two layouts run through all of it:
 * one counts and addresses bytes, the other 16-bit words, and the reader is told which by a
 * bytes-per-count argument of 1 or 2. The records the writer must produce also appear in the
 * parser's table, which holds both sides to one format. Files are built in temporary streams,
 * which must be rewound before they are read.
 */
#include "eeprom/intel_hex.h"

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(HexRecord, ParsesFieldsInEitherCase)
{
    struct Row {
        const char* line;
        int per_count;
        int length, address, type;
        Bytes data;
    };
    // `length` and `address` stay in the record's own units, and `data` keeps the order of the
    // text. With 2 bytes per count a length of 4 means 8 data bytes. Checksum example:
    // 02+40+0E+00+F9+3F = 0x188, and 0x100 - 0x88 = 0x78. The line ending may be absent.
    const Row rows[] = {
        {":084000000100020003000400AE\n", 1, 8, 0x4000, 0, {1, 0, 2, 0, 3, 0, 4, 0}},
        {":042000000001000200030004D2\r\n", 2, 4, 0x2000, 0, {0, 1, 0, 2, 0, 3, 0, 4}},
        {":02400E00F93F78", 1, 2, 0x400E, 0, {0xF9, 0x3F}},
        {":012007003FF9A0\n", 2, 1, 0x2007, 0, {0x3F, 0xF9}},
        {":040000000528ff3f91\n", 1, 4, 0, 0, {0x05, 0x28, 0xFF, 0x3F}},
        {":0200000028053FFF93\n", 2, 2, 0, 0, {0x28, 0x05, 0x3F, 0xFF}},
        {":044200001200340074\n", 1, 4, 0x4200, 0, {0x12, 0, 0x34, 0}},
        {":022100000012003497\n", 2, 2, 0x2100, 0, {0, 0x12, 0, 0x34}},
        {":00000001FF\n", 1, 0, 0, 1, {}},
        {":020000040000FA\n", 1, 2, 0, 4, {0, 0}},
        {":0400000300000000F9\n", 1, 4, 0, 3, {0, 0, 0, 0}},
    };
    for (const Row& r : rows) {
        HexParse p = parse_hex_record(r.line, r.per_count);
        // ASSERT, because the checks below dereference the record; on failure the parser's own
        // words are printed.
        ASSERT_TRUE(p.record) << r.line << p.fault;
        EXPECT_EQ(p.record->length, r.length) << r.line;
        EXPECT_EQ(p.record->address, r.address) << r.line;
        EXPECT_EQ(static_cast<int>(p.record->type), r.type) << r.line;
        EXPECT_EQ(p.record->data, r.data) << r.line;
    }
}

TEST(HexRecord, FaultsInWords)
{
    struct Row {
        const char* line;
        int per_count;
        const char* fault;
    };
    // Where a row is about the type or an extended address, its checksum is right, so that nothing
    // else can be the cause: in the type 06 row 02 + 06 = 08, and 0x100 - 0x08 = 0xF8.
    const Row rows[] = {
        {":0840000001000200030004AE\n", 1, "the record announces 8 data bytes but holds fewer"},
        {":084000000100020003000400AE00\n", 1, "the record holds more than the 8 data bytes it announces"},
        {":084000000100020003000400AF\n", 1, "checksum AF does not match the record (AE expected)"},
        {":04200000000100020003000400D2\n", 1, "the record holds more than the 4 data bytes it announces"},
        {":0G000000FF\n", 1, "not a record: \":LLAAAATT\" expected"},
        {":02000006000000F8\n", 1, "unknown record type 06"},
        {":0200000400F00A\n", 1, "extended address 0x00F0 lies beyond every address of these chips"},
        {":020000021000EC\n", 1, "extended address 0x1000 lies beyond every address of these chips"},
        {":0200000028x53FFF93\n", 2, "a data byte is not two hex digits"},
    };
    for (const Row& r : rows) {
        HexParse p = parse_hex_record(r.line, r.per_count);
        EXPECT_FALSE(p.record) << r.line;
        EXPECT_EQ(p.fault, r.fault) << r.line;
    }
}

TEST(HexFile, StopsAtTheEndRecordAndKeepsOtherLines)
{
    std::FILE* f = std::tmpfile();
    std::fputs("; a comment\n:0200000028053FFF93\n\n:00000001FF\n:this is never read\n", f);
    // Moves back to the start; C also requires repositioning or a flush between writing a stream
    // and reading it.
    std::rewind(f);
    std::vector<HexLine> lines = read_hex_file(f, "f.hex", 2).value();
    std::fclose(f);
    // Comment and blank lines come back as entries without a record, and the end record is the
    // last entry, so the fifth line yields none.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_FALSE(lines[0].record);
    EXPECT_TRUE(lines[1].record);
    EXPECT_EQ(lines[2].text, "\n");
    EXPECT_EQ(lines[3].record->type, HexType::end);
    // Line numbers start at 1 and include lines that are not records.
    EXPECT_EQ(lines[3].number, 4);
}

// A byte-order mark at the start of the file and blanks before ":" come before a
// record, not a comment; other text before it, or a mark on a later line, makes
// a comment.
TEST(HexFile, ReadsRecordsAfterAByteOrderMarkOrBlanks)
{
    std::FILE* f = std::tmpfile();
    // The third and fourth lines would be valid records but for what stands before the colon. The
    // last shows that an indented end record still ends the file.
    std::fputs(
        "\xEF\xBB\xBF:0200000028053FFF93\n \t:0200020028053FFF91\nx :0200040028053FFF8F\n"
        "\xEF\xBB\xBF:0200060028053FFF8D\n  :00000001FF\n",
        f);
    std::rewind(f);
    std::vector<HexLine> lines = read_hex_file(f, "f.hex", 2).value();
    std::fclose(f);
    ASSERT_EQ(lines.size(), 5u);
    ASSERT_TRUE(lines[0].record);
    EXPECT_EQ(lines[0].record->data, (std::vector<std::uint8_t>{0x28, 0x05, 0x3F, 0xFF}));
    ASSERT_TRUE(lines[1].record);
    EXPECT_EQ(lines[1].record->address, 2);
    EXPECT_FALSE(lines[2].record);
    EXPECT_FALSE(lines[3].record);
    EXPECT_EQ(lines[4].record->type, HexType::end);
    // The entry keeps the line as read, blanks and newline included, although the record was
    // parsed from the colon on.
    EXPECT_EQ(lines[1].text, " \t:0200020028053FFF91\n");
}

// Each fault comes back with the status and the words the run ends with, the
// file and line named.
TEST(HexFile, AFaultIsReturnedNamingFileAndLine)
{
    struct Row {
        const char* text;
        const char* message;
    };
    // One bad line rejects the file even when good records came before it. In the first row a
    // count of 2 words announces 4 data bytes. The second shows that a skipped mark and blanks do
    // not shift the line number. A file without data names no line, as no single line is to blame.
    const Row rows[] = {
        {":0200000028053FFF93\n:02000000280\n",
         "f.hex line 2: the record announces 4 data bytes but holds fewer; nothing was programmed"},
        {"\xEF\xBB\xBF  :0200000028053FFF94\n:00000001FF\n",
         "f.hex line 1: checksum 94 does not match the record (93 expected); nothing was programmed"},
        {"; only a comment\n:00000001FF\n", "f.hex: no data records; nothing was programmed"},
        {":0200000028053FFF93\n",
         "f.hex line 1: the file ends here without its end record (:00000001FF): it may have been cut short; "
         "nothing was programmed"},
    };
    for (const Row& r : rows) {
        std::FILE* f = std::tmpfile();
        std::fputs(r.text, f);
        std::rewind(f);
        host::Result<std::vector<HexLine>> read = read_hex_file(f, "f.hex", 2);
        std::fclose(f);
        ASSERT_FALSE(read) << r.text;
        EXPECT_EQ(read.error(), (host::Failure{2, r.message})) << r.text;
    }
}

}  // namespace

namespace {

// Returns the text write_hex_record prints for the words, captured in memory.
std::string written(int reclen, int loc, std::vector<std::uint16_t> words, int format)
{
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* f = open_memstream(&text, &size);
    write_hex_record(f, reclen, loc, words.data(), format);
    // open_memstream guarantees `text` and `size` only after a flush or close, so the string is
    // built after this. The buffer then belongs to the caller and is freed below.
    std::fclose(f);
    std::string out(text, size);
    std::free(text);
    return out;
}

TEST(HexWriter, RecordsInBothLayouts)
{
    struct Row {
        int reclen, loc;
        std::vector<std::uint16_t> words;
        const char* hex8;
        const char* hex16;
    };
    // hex8 doubles the address and count and puts the low byte first; hex16 keeps word units with
    // the high byte first. The word 0x3FF9 at 0x2007 becomes address 400E, count 02, data F93F in
    // one, and address 2007, count 01, data 3FF9 in the other.
    const Row rows[] = {
        {4, 0x2000, {1, 2, 3, 4}, ":084000000100020003000400AE\n", ":042000000001000200030004D2\n"},
        {1, 0x2007, {0x3FF9}, ":02400E00F93F78\n", ":012007003FF9A0\n"},
        {2, 0, {0x2805, 0x3FFF}, ":040000000528FF3F91\n", ":0200000028053FFF93\n"},
        {2, 0x2100, {0x12, 0x34}, ":044200001200340074\n", ":022100000012003497\n"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(written(r.reclen, r.loc, r.words, format_hex8), r.hex8);
        EXPECT_EQ(written(r.reclen, r.loc, r.words, format_hex16), r.hex16);
    }
}

}  // namespace
