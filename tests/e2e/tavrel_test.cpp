// tavrel with a 24C16 behind a PIC that runs the loader, as a user runs it.
#include <gtest/gtest.h>

#include <tuple>

#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include "support/board_wirings.h"
#include "support/hex_record.h"
#include "support/parallel_board.h"
#include "support/run_program.h"
#include "support/scratch_dir.h"

namespace {

using support::hex_record;
using support::RunResult;
using support::ScratchDir;

// Compared whole with standard error, so a changed space or line break in the program's help text
// fails the cases that end with it. Those cases also expect exit status 1, "help" among them.
const std::string usage_text =
    "usage: tavrel [options]\n -x filename  write to 24c16 - intel hex8 format\n -d           dump intel hex8 format\n"
    " -y           dump intel hex16 format\n -b N         start at address N (dump only)\n"
    " -e N         last address N (dump only)\n -T chip      the PIC running the loader: 1684, 16c84, 16f83, 16f84,\n"
    "              16f84a, or 0 to detect (the default)\n -h           this text\n -v           more verbose\n"
    " -V           print version\n";
// Has no final comma or newline: the refusal cases append their own ending, such as ", not on the
// 16x64 that -T names".
const std::string loader_parts = "tavrel: the pass-through loader runs on a 16x84 (-T 1684, 16c84, 16f83, 16f84 or 16f84a)";
// Expected on standard error when a run without -T finds no serial EEPROM on the programmer's
// lines. With -T the "using ... chip" line stands in its place.
const std::string opened = "\nno eeprom detected \nasuming 16x84 (1) chip\n";

// Since 97 is odd, 256 bytes in a row are all different, so a byte shifted within a record shows
// up. Byte 0 is 0x0D and byte 1 is 0x6E (97 + 13 = 110).
std::string bytes_pattern()
{
    std::string b;
    for (int i = 0; i < 2048; ++i)
        b += static_cast<char>((i * 97 + 13) & 0xFF);
    return b;
}

// Covers `from` up to but not including `to`, starting a record every 16 bytes from `from`, even
// when that is not a multiple of 16. It adds no end record, so a case can join several ranges and
// place `end_record` where the program should print it.
std::string data_hex(const std::string& bytes, unsigned from, unsigned to)
{
    std::string out;
    char text[4];
    for (unsigned a = from; a < to; a += 16) {
        std::string data;
        // Shortens the last record: for the range 0 to 10 the single record holds 10 bytes.
        unsigned n = std::min(16u, to - a);
        for (unsigned i = a; i < a + n; ++i) {
            // The cast matters where char is signed: 0xFF would otherwise be passed as -1 and
            // print as a row of Fs, cut to three characters by the size of `text`.
            std::snprintf(text, sizeof text, "%02X", static_cast<unsigned char>(bytes[i]));
            data += text;
        }
        out += hex_record(n, a, 0, data);
    }
    return out;
}

// Gives each test its own directory with the wiring, the simulated board and the EEPROM contents
// as files, then runs the real executable there. A test may replace any of these files, but must
// do so before it calls tavrel().
class Tavrel : public testing::Test {
protected:
    void SetUp() override { through(support::parallel_lp_cfg); }
    void through(const std::string& lp_cfg)
    {
        dir.write("lp_cfg", lp_cfg);
        // The board file names ee.img as the EEPROM's contents, which ties the bytes written below
        // to what a dump prints and to what behind() reads.
        dir.write("board", "chip = passthrough\nimage = pic.img\neeprom_image = ee.img\n");
        dir.write("ee.img", bytes_pattern());
    }
    RunResult tavrel(std::vector<std::string> args)
    {
        return support::run_program({TAVREL_EXE, "tavrel", std::move(args), dir.path(), ""});
    }
    // Reads the EEPROM's contents from the image file, without going through the program, so call
    // it after a run. Binary mode keeps every byte as stored.
    std::string behind()
    {
        std::ifstream in(dir.file("ee.img"), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }
    ScratchDir dir;
};

// One command line with its complete expected output. `name` becomes part of a GoogleTest name, so
// it must be unique and hold only letters, digits and underscores.
struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string out;
    std::string err;
    int status;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Case.
// Without it a failure would print the struct as raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class TavrelRuns : public Tavrel, public testing::WithParamInterface<std::tuple<Case, support::BoardWiring>> {};

TEST_P(TavrelRuns, PrintAndExit)
{
    const auto& [c, wiring] = GetParam();
    // SetUp has already written the parallel-port wiring; this replaces it with the one under test
    // before the program starts.
    dir.write("lp_cfg", wiring.lp_cfg);
    RunResult r = tavrel(c.args);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, c.status);
}

// The same bytes that through() puts in ee.img. Objects in one source file are initialised in
// order of definition, so this, `end_record` and the message strings must stay above `cases`,
// whose initialisers use them.
const std::string image = bytes_pattern();
// Length 0, address 0, type 01; the checksum FF brings the sum of the bytes to 0x100, whose low
// byte is zero.
const std::string end_record = ":00000001FF\n";

// clang-format off
const Case cases[] = {
    {"no_options", {}, "", "tavrel: nothing to do: give -x with a file to load, or -d or -y to dump\n", 0},
    {"dump_all", {"-d"}, data_hex(image, 0, 2048) + end_record, opened, 0},
    {"dump_one_record", {"-b", "0x100", "-e", "0x10F", "-d"}, data_hex(image, 0x100, 0x110) + end_record, opened, 0},
    {"dump_widened_to_even_addresses", {"-b", "3", "-e", "4", "-d"}, data_hex(image, 2, 6) + end_record, opened, 0},
    {"two_dumps_in_one_connection", {"-e", "5", "-d", "-e", "9", "-d"},
     data_hex(image, 0, 6) + end_record + data_hex(image, 0, 10) + end_record, opened, 0},
    {"begin_too_high", {"-b", "2048", "-d"}, "", "tavrel: begin address must be < 2048\n" + usage_text, 1},
    {"end_too_high", {"-e", "0x800"}, "", "tavrel: end address must be < 2048\n" + usage_text, 1},
    {"begin_above_end", {"-b", "9", "-e", "8", "-d"}, "",
     "tavrel: begin address must not be above the end address\n" + usage_text, 1},
    {"missing_file", {"-x", "missing.hex"}, "",
     opened + "tavrel: can't open missing.hex: No such file or directory\n\n", 1},
    {"version_in_the_middle", {"-e", "1", "-V", "-d"}, "tavrel: Version 2.2b10\n" + data_hex(image, 0, 2) + end_record,
     opened, 0},
    {"help", {"-h"}, "", usage_text, 1},
    {"value_missing", {"-b"}, "", "tavrel: unknown option \"b\"\n\n" + usage_text, 1},

    // -T: a 16x84 runs the loader; another part is refused before the board opens.
    {"chip_by_name", {"-T", "16F84", "-e", "1", "-d"}, data_hex(image, 0, 2) + end_record,
     "\nusing 16f84 (8) chip\n", 0},
    {"chip_by_number", {"-e", "1", "-d", "-T", "1684"}, data_hex(image, 0, 2) + end_record,
     "\nusing 16x84 (1) chip\n", 0},
    {"chip_not_a_16x84", {"-d", "-T", "16f628a"}, "", loader_parts + ", not on the PIC16F628A that -T names\n", 1},
    {"chip_of_other_size", {"-T", "1664", "-d"}, "", loader_parts + ", not on the 16x64 that -T names\n", 1},
    {"chip_in_no_row", {"-T", "16f85", "-d"}, "",
     "tavrel: no chip is named 16f85: -T takes 1684, 1664, 2416, 2408, 2465, 0 to detect, or a part's name: 16c84, "
     "16f83, 16f84, 16f84a, 16f627, 16f628, 16f627a, 16f628a, 16f648a, 12f629, 12f675, 16f630, 16f676, 16f873a, 16f874a, 16f876a, 16f877a, 16f870, 16f871, 16f872, 16f873, 16f874, 16f876, 16f877, 16f87, 16f88, 16f818, 16f819, 16f882, 16f883, 16f884, 16f886, 16f887\n" + usage_text, 1},
    {"chip_contradicted_by_its_id", {"-T", "16f84a", "-d"}, "",
     "\ntavrel: the chip in the socket is a chip without a device ID (0x2006 reads 0x3FFF), not the PIC16F84A that -T "
     "names: nothing was written; name the part in the socket, or give -F to go on\n", 1},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Options, TavrelRuns,
                         testing::Combine(testing::ValuesIn(cases), testing::ValuesIn(support::board_wirings)),
                         [](const auto& info) {
                             // Joins both names, giving for example "dump_all_through_" and the
                             // wiring's name, so a failure shows which pair broke.
                             return std::string(std::get<0>(info.param).name) + "_through_" +
                                    std::get<1>(info.param).name;
                         });

// Overrides SetUp so that the parameter's wiring is in place before the test body, which then
// needs no lp_cfg of its own.
class TavrelThrough : public Tavrel, public testing::WithParamInterface<support::BoardWiring> {
protected:
    void SetUp() override { through(GetParam().lp_cfg); }
};

// Looks at the image file between load and dump, because a mistake shared by writing and reading
// would cancel out in a round trip alone.
TEST_P(TavrelThrough, LoadThenDump)
{
    std::string bytes;
    // Adding i / 256 makes the 256-byte blocks differ: byte 0 is 0x00 and byte 256 is 0x01. A
    // wrong block address therefore cannot pass unseen.
    for (int i = 0; i < 2048; ++i)
        bytes += static_cast<char>((i * 31 + i / 256) & 0xFF);
    dir.write("image.hex", data_hex(bytes, 0, 2048) + end_record);
    // Clears the pattern from SetUp, so that bytes found afterwards come from the load.
    dir.write("ee.img", std::string(2048, '\0'));
    RunResult loaded = tavrel({"-x", "image.hex"});
    EXPECT_EQ(loaded.status, 0) << loaded.err;
    EXPECT_EQ(loaded.err, opened);
    EXPECT_EQ(behind(), bytes);
    RunResult dumped = tavrel({"-d"});
    EXPECT_EQ(dumped.out, data_hex(bytes, 0, 2048) + end_record);
}

INSTANTIATE_TEST_SUITE_P(Ports, TavrelThrough, testing::ValuesIn(support::board_wirings),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Tavrel, WithoutTheLoaderTheRunFails)
{
    dir.write("board", "chip = 16f84\n");
    dir.write("image.hex", data_hex(image, 0, 32) + end_record);
    RunResult r = tavrel({"-x", "image.hex"});
    // A transfer that fails once the connection is open ends with 2, while the refusals in this
    // file end with 1.
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, opened +
                         "\nthe loader in the PIC does not answer: no handshake within 32767 clock pulses "
                         "(is the loader programmed into the PIC, and the 24C16 wired to it?)\n");
}

// Here the EEPROM answers detection itself, so the run stops after naming the chip it found, and
// nothing reaches standard output.
TEST_F(Tavrel, An24c16OnTheProgrammersLinesIsRefused)
{
    dir.write("board", "chip = 24c16\n");
    RunResult r = tavrel({"-d"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "\ndetected eeprom 24c16 \nusing 24c16 (3) chip\n" + loader_parts + ", not on the 24c16 in the socket\n");
    EXPECT_EQ(r.out, "");
}

}  // namespace
