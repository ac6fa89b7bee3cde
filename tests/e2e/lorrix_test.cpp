// lorrix reading simulated chips as a user runs it.
#include <gtest/gtest.h>

#include <tuple>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "support/board_wirings.h"
#include "support/hex_record.h"
#include "support/parallel_board.h"
#include "support/pic_image.h"
#include "support/pic_setting_lines.h"
#include "support/run_program.h"
#include "support/scratch_dir.h"

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

using support::hex_record;
using support::PicImageFile;
using support::RunResult;
using support::ScratchDir;

const std::string usage_text =
    "usage: lorrix [options]\n -p    dump pic program\n -d    dump pic/eeprom data\n -f    dump fuses\n"
    " -i    dump id\n -a    dump all of above\n -x    dump intel hex8 format (default)\n"
    " -y    dump intel hex16 format\n -t    dump pictool format\n -l NN dump only the first NN bytes \n"
    " -T    select chip: -1 0 2408 2416 2465 1684, or a part: 16f628a\n -v    more verbose\n -V    print version\n";
const std::string found_pic = "\nno eeprom detected \nasuming 16x84 (1) chip\n";

// A chip whose every cell is known.
unsigned program_word(unsigned a) { return (a * 7 + 1) & 0x3FFF; }
unsigned data_byte(unsigned n) { return n ^ 0x5A; }
const unsigned ids[4] = {0x1, 0x2A, 0x3FFF, 0x100};
const unsigned fuses = 0x3FF9;

std::string known_image(unsigned config = fuses)
{
    std::string bytes;
    auto word = [&](unsigned w) {
        bytes += static_cast<char>(w & 0xFF);
        bytes += static_cast<char>(w >> 8);
    };
    for (unsigned a = 0; a < 1024; ++a)
        word(program_word(a));
    for (unsigned w : {ids[0], ids[1], ids[2], ids[3], 0x3FFFu, 0x3FFFu, 0x3FFFu, config})
        word(w);
    for (unsigned n = 0; n < 64; ++n)
        bytes += static_cast<char>(data_byte(n));
    return bytes;
}

std::string hex_words(const std::vector<unsigned>& words, bool hex8)
{
    std::string data;
    char text[16];
    for (unsigned w : words) {
        std::snprintf(text, sizeof text, "%02X%02X", hex8 ? w & 0xFF : (w >> 8) & 0xFF,
                      hex8 ? (w >> 8) & 0xFF : w & 0xFF);
        data += text;
    }
    return data;
}

// What the reads of each area show: the stored cells, unless the chip hides them.
struct Shown {
    unsigned (*program)(unsigned) = program_word;
    unsigned config = fuses;
    unsigned (*data)(unsigned) = data_byte;
};

// What a full hex dump of the known chip must be, built record by record.
std::string expected_hex(bool hex8, unsigned program_words = 1024, bool prog = true, bool cfg = true, bool data = true,
                         const Shown& shown = {})
{
    unsigned k = hex8 ? 2 : 1;
    std::string out;
    for (unsigned a = 0; prog && a < program_words; a += 8) {
        std::vector<unsigned> w;
        for (unsigned i = a; i < std::min(a + 8, program_words); ++i)
            w.push_back(shown.program(i));
        out += hex_record(static_cast<unsigned>(w.size()) * k, a * k, 0, hex_words(w, hex8));
    }
    if (cfg) {
        out += hex_record(4 * k, 0x2000 * k, 0, hex_words({ids[0], ids[1], ids[2], ids[3]}, hex8));
        out += hex_record(k, 0x2007 * k, 0, hex_words({shown.config}, hex8));
    }
    for (unsigned n = 0; data && n < 64; n += 8) {
        std::vector<unsigned> w;
        for (unsigned i = n; i < n + 8; ++i)
            w.push_back(shown.data(i));
        out += hex_record(8 * k, (0x2100 + n) * k, 0, hex_words(w, hex8));
    }
    return out + ":00000001FF\n";
}

std::string d_lines(unsigned first, unsigned count, unsigned (*value)(unsigned))
{
    std::string out;
    char text[16];
    for (unsigned a = first; a < first + count; a += 8) {
        unsigned n = std::min(8u, first + count - a);
        out += "D" + std::to_string(n);
        for (unsigned i = a; i < a + n; ++i) {
            std::snprintf(text, sizeof text, " %04x", value(i));
            out += text;
        }
        out += "\n";
    }
    return out;
}

const std::string cfg_lines =
    "T84  # I can only understand '84s\nI0001 002a 3fff 0100  # id locations\n"
    "P1 # Code protection off\nU1 # Power-Up Timer enabled on a 16C84, disabled on a 16F84\nW0 # Watchdog Disabled\n"
    "C1 0 # XT Oscillator\n";

class Lorrix : public testing::Test {
protected:
    void SetUp() override { through(support::parallel_lp_cfg); }
    void through(const std::string& lp_cfg)
    {
        dir.write("lp_cfg", lp_cfg);
        board("chip = 16f84\nimage = chip.img\n");
        dir.write("chip.img", known_image());
    }
    void board(const std::string& text) { dir.write("board", text); }
    RunResult lorrix(std::vector<std::string> args)
    {
        return support::run_program({LORRIX_EXE, "lorrix", std::move(args), dir.path(), ""});
    }
    RunResult cobrin(std::vector<std::string> args)
    {
        return support::run_program({COBRIN_EXE, "cobrin", std::move(args), dir.path(), ""});
    }
    ScratchDir dir;
};

// The runs that read and program a whole chip, on each board of pic_setting_lines,
// through each wiring.
class LorrixOnEachSetting : public Lorrix,
                            public testing::WithParamInterface<std::tuple<std::string, support::BoardWiring>> {
protected:
    void SetUp() override
    {
        Lorrix::SetUp();
        dir.write("lp_cfg", std::get<1>(GetParam()).lp_cfg);
        board("chip = 16f84\nimage = chip.img\n" + std::get<0>(GetParam()));
    }
};

TEST_P(LorrixOnEachSetting, FullHexDumps)
{
    for (bool hex8 : {true, false}) {
        RunResult r = lorrix({hex8 ? "-a" : "-ay"});
        EXPECT_EQ(r.out, expected_hex(hex8)) << hex8;
        EXPECT_EQ(r.err, found_pic);
        EXPECT_EQ(r.status, 0);
    }
}

TEST_P(LorrixOnEachSetting, FullPictoolsDump)
{
    RunResult r = lorrix({"-a", "-t"});
    std::regex header(
        "# pictools format dump file\n# created by lorrix on "
        "(Sun|Mon|Tue|Wed|Thu|Fri|Sat) [A-Z][a-z]{2} \\d\\d \\d\\d:\\d\\d:\\d\\d \\d{4}\n");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(r.out, m, header, std::regex_constants::match_continuous)) << r.out.substr(0, 200);
    EXPECT_EQ(r.out.substr(m.length()),
              cfg_lines + "B0000\n" + d_lines(0, 64, data_byte) + "A0000\n" + d_lines(0, 1024, program_word));
    EXPECT_EQ(r.status, 0);
}

struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string out;
    std::string err;
    int status = 0;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class LorrixRuns : public Lorrix, public testing::WithParamInterface<std::tuple<Case, support::BoardWiring>> {};

TEST_P(LorrixRuns, PrintAndExit)
{
    const auto& [c, wiring] = GetParam();
    dir.write("lp_cfg", wiring.lp_cfg);
    RunResult r = lorrix(c.args);
    if (c.out != "*") {
        EXPECT_EQ(r.out, c.out);
    }
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, c.status);
}

const std::string nothing_to_dump = "lorrix: nothing to dump: give -a, -p, -d, -i or -f\n";
const std::string full_program8 = expected_hex(true, 1024, true, false, false);

// clang-format off
const Case cases[] = {
    {"no_arguments", {}, "", nothing_to_dump},
    {"only_format_and_verbosity", {"-y", "-t", "-v"}, "", nothing_to_dump},
    {"word_that_is_not_an_option", {"file", "-p"}, "",
     "lorrix: \"file\" is not an option: the dump goes to standard output (lorrix -a > chip.hex)\n" + usage_text, 1},
    {"length_0_is_the_whole_chip", {"-p", "-l", "0"}, full_program8, found_pic},
    {"length_equal_to_the_size", {"-p", "-l1024"}, full_program8, found_pic},
    {"length_one_more", {"-p", "-l", "1025"}, "", found_pic + "lorrix: length > 0x400\n" + usage_text, 1},
    {"length_0x1000_fails_later", {"-p", "-l", "0x1000"}, "", found_pic + "lorrix: length > 0x400\n" + usage_text, 1},
    {"length_above_0x1000_fails_at_once", {"-p", "-l", "0x1001"}, "", "lorrix: length > 0x1000\n" + usage_text, 1},
    {"length_without_digits", {"-p", "-l", "abc"}, "", "lorrix: abc is not a number: hex needs 0x\n" + usage_text, 1},
    {"thirteen_words", {"-p", "-l", "13"}, expected_hex(true, 13, true, false, false), found_pic},
    {"five_words_in_pictools", {"-l", "5", "-p", "-t"}, "*", found_pic},
    {"last_format_wins_hex8", {"-t", "-x", "-f"}, hex_record(2, 0x400E, 0, "F93F") + ":00000001FF\n", found_pic},
    {"fuses_alone_in_hex16", {"-f", "-y"}, hex_record(1, 0x2007, 0, "3FF9") + ":00000001FF\n", found_pic},
    {"chip_zero", {"-T", "0", "-f"}, "*", " NONE \n" + found_pic},
    {"chip_not_in_the_table", {"-T", "1234", "-f"}, "",
     "lorrix: no chip is numbered 1234: -T takes 1684, 1664, 2416, 2408, 2465, 0 to detect, or a part's name: 16c84, 16f83, 16f84, 16f84a, 16f627, 16f628, 16f627a, 16f628a, 16f648a, 12f629, 12f675, 16f630, 16f676, 16f873a, 16f874a, 16f876a, 16f877a, 16f870, 16f871, 16f872, 16f873, 16f874, 16f876, 16f877, 16f87, 16f88, 16f818, 16f819, 16f882, 16f883, 16f884, 16f886, 16f887\n" + usage_text, 1},
    {"chip_requested", {"-T", "1684", "-f"}, "*", " 16x84\n\nusing 16x84 (1) chip\n"},
    {"chip_list", {"-T", "-1", "-p"}, "", " chips: 1684 1664 2416 2408 2465\nlorrix: no chiptype requested \n", 1},
    {"lone_dash", {"-"}, "", "lorrix: unknown option \"\n" + usage_text, 1},
    {"unknown_option", {"-q"}, "", "lorrix: unknown option \"q\"\n\n" + usage_text, 1},
    {"value_missing", {"-p", "-l"}, "", "lorrix: unknown option \"l\"\n\n" + usage_text, 1},
    {"help", {"-h"}, "", usage_text, 1},
    {"version_after_chip", {"-T", "1684", "-V", "-q"}, "lorrix: Version 2.2b10\n", " 16x84\n"},
    {"verbose_shows_the_range", {"-v", "-i"}, "*",
     "detected cpu>=80486\n" + found_pic + "dump last_addr=0x0400  400\n...closing\n"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Options, LorrixRuns,
                         testing::Combine(testing::ValuesIn(cases), testing::ValuesIn(support::board_wirings)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_through_" +
                                    std::get<1>(info.param).name;
                         });

TEST_F(Lorrix, FiveWordsInPictoolsAreOneLine)
{
    RunResult r = lorrix({"-l", "5", "-p", "-t"});
    std::string tail = "\nA0000\n" + d_lines(0, 5, program_word);
    ASSERT_GE(r.out.size(), tail.size());
    EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail);
    EXPECT_EQ(d_lines(0, 5, program_word), "D5 0001 0008 000f 0016 001d\n");
}

TEST_F(Lorrix, LastFormatWins)
{
    RunResult pictools = lorrix({"-x", "-t", "-f"});
    EXPECT_EQ(pictools.out.rfind("# pictools format dump file\n", 0), 0u) << pictools.out;
    RunResult hex = lorrix({"-t", "-x", "-f"});
    EXPECT_EQ(hex.out, hex_record(2, 0x400E, 0, "F93F") + ":00000001FF\n");
}

TEST_F(Lorrix, FusesAloneInPictoolsStillShowTheIds)
{
    RunResult r = lorrix({"-f", "-t"});
    EXPECT_EQ(r.out.substr(r.out.find("T84")), cfg_lines);
}

// The letters give the bits as the chip holds them; the comments what they do on
// the part -T names. A 16F84's bit 3 is /PWRTE, and its bits 13:4 protect.
TEST_F(Lorrix, PictoolsCommentsFollowThePart)
{
    struct Row {
        const char* chip;
        unsigned config;
        const char* lines;
    };
    const Row rows[] = {
        {"16c84", 0x3FF9, "P1 # Code protection off\nU1 # Power-Up Timer Enabled\n"},
        {"16c84", 0x3FF1, "P1 # Code protection off\nU0 # Power-Up Timer disabled\n"},
        {"16f84", 0x3FF9, "P1 # Code protection off\nU1 # Power-Up Timer disabled (bit 3 is /PWRTE)\n"},
        {"16f84", 0x3FF1, "P1 # Code protection off\nU0 # Power-Up Timer enabled (bit 3 is /PWRTE)\n"},
        {"16f84", 0x0009, "P0 # Code protection on\nU1 # Power-Up Timer disabled (bit 3 is /PWRTE)\n"},
        {"16f84", 0x3F19,
         "P1 # Code protection on: bits 13:5 are not all 1 (P gives bit 4 alone)\n"
         "U1 # Power-Up Timer disabled (bit 3 is /PWRTE)\n"},
        {"1684", 0x3FF1, "P1 # Code protection off\nU0 # Power-Up Timer disabled on a 16C84, enabled on a 16F84\n"},
    };
    for (const Row& r : rows) {
        board(std::string("chip = ") + (r.chip == std::string("16c84") ? "16c84" : "16f84") + "\nimage = chip.img\n");
        dir.write("chip.img", known_image(r.config));
        RunResult dumped = lorrix({"-f", "-t", "-T", r.chip});
        EXPECT_EQ(dumped.status, 0) << dumped.err;
        const std::size_t p = dumped.out.find("\nP");
        ASSERT_NE(p, std::string::npos) << dumped.out;
        EXPECT_EQ(dumped.out.substr(p + 1, std::string(r.lines).size()), r.lines) << r.chip << " " << std::hex << r.config;
    }
}

unsigned zero(unsigned) { return 0; }

// A 16C84 that scrambles shows bits 6:0 XOR bits 13:7 in both halves of a word.
unsigned scrambled(unsigned a)
{
    unsigned w = program_word(a);
    unsigned x = (w ^ (w >> 7)) & 0x7F;
    return x | (x << 7);
}

std::string protection_note(unsigned config)
{
    char text[32];
    std::snprintf(text, sizeof text, "0x%04x", config);
    return std::string("lorrix: the chip is code-protected (configuration word ") + text +
           "): its program memory and data EEPROM read as zeros, not as stored (a 16C84 may scramble program memory "
           "instead); cobrin -z erases the whole chip and lifts the protection\n";
}

// The programmer reads a protected chip's program memory and data EEPROM as the
// chip gives them; the ID words and the configuration word as they are stored.
// The dump is the chip's answer, and the error stream says why once.
TEST_F(Lorrix, ProtectedChipShowsWhatTheChipGivesAndSaysWhy)
{
    struct Row {
        const char* board;
        unsigned shown_config;  // the 16C84's bits 13:5 read 1
        unsigned (*program)(unsigned);
    };
    const Row rows[] = {{"chip = 16f84\n", 0x0009, zero},
                        {"chip = 16c84\n", 0x3FE9, zero},
                        {"chip = 16c84\nprotected_read = scrambled\n", 0x3FE9, scrambled}};
    for (const Row& r : rows) {
        board(std::string(r.board) + "image = chip.img\n");
        dir.write("chip.img", known_image(0x0009));
        RunResult all = lorrix({"-a"});
        EXPECT_EQ(all.out, expected_hex(true, 1024, true, true, true, {r.program, r.shown_config, zero})) << r.board;
        EXPECT_EQ(all.err, found_pic + protection_note(r.shown_config)) << r.board;
        EXPECT_EQ(all.status, 0);
        RunResult fuses_only = lorrix({"-f"});
        EXPECT_EQ(fuses_only.err, found_pic) << "nothing hidden, nothing to say";
    }
}

// cobrin -z leaves every cell erased, the data EEPROM included, on a chip that was
// protected and on one that was not; lorrix then finds nothing to explain.
TEST_P(LorrixOnEachSetting, ClearedChipReadsErased)
{
    for (unsigned config : {fuses, 0x0009u}) {
        dir.write("chip.img", known_image(config));
        RunResult cleared = cobrin({"-z"});
        EXPECT_EQ(cleared.status, 0) << cleared.err;
        EXPECT_TRUE(PicImageFile(dir.file("chip.img")).erased()) << std::hex << config;
        EXPECT_EQ(lorrix({"-a"}).err, found_pic);
    }
}

TEST_F(Lorrix, SerialEeprom)
{
    board("chip = 24c16\n");
    RunResult only_pic_areas = lorrix({"-p", "-i", "-f"});
    EXPECT_EQ(only_pic_areas.out, ":00000001FF\n");
    EXPECT_EQ(only_pic_areas.status, 0);
    RunResult pictools = lorrix({"-d", "-t"});
    EXPECT_EQ(pictools.out, "#Only Intel hex-file for eeprom's\n");
    EXPECT_EQ(pictools.err, "\ndetected eeprom 24c16 \nusing 24c16 (3) chip\nOnly Intel hex-file for eeprom's\n");
    EXPECT_EQ(pictools.status, 0);
}

// A dump programmed into an erased chip gives the same chip again.
TEST_P(LorrixOnEachSetting, RoundTrips)
{
    struct Trip {
        std::vector<std::string> dump;
        const char* program;
    };
    for (const Trip& t : {Trip{{"-a"}, "-x"}, Trip{{"-a", "-y"}, "-y"}, Trip{{"-a", "-t"}, "-p"}}) {
        dir.write("chip.img", known_image());
        RunResult dumped = lorrix(t.dump);
        ASSERT_EQ(dumped.status, 0);
        dir.write("dump", dumped.out);
        std::remove(dir.file("chip.img").c_str());
        RunResult programmed = cobrin({t.program, "dump"});
        EXPECT_EQ(programmed.status, 0) << programmed.err;
        std::ifstream image(dir.file("chip.img"), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(image)), {});
        EXPECT_EQ(bytes, known_image()) << t.program;
    }
}

INSTANTIATE_TEST_SUITE_P(Boards, LorrixOnEachSetting,
                         testing::Combine(testing::ValuesIn(support::pic_setting_lines),
                                          testing::ValuesIn(support::board_wirings)),
                         [](const auto& info) {
                             return support::setting_name(std::get<0>(info.param)) + "_through_" +
                                    std::get<1>(info.param).name;
                         });

TEST_F(Lorrix, AssembledImageReadsBackAsAssembled)
{
    std::ifstream hex(std::string(TEST_DATA_DIR) + "/blink_inhx8m.hex");
    std::string assembled((std::istreambuf_iterator<char>(hex)), {});
    std::remove(dir.file("chip.img").c_str());
    dir.write("blink.hex", assembled);
    ASSERT_EQ(cobrin({"-x", "blink.hex"}).status, 0);
    RunResult r = lorrix({"-a"});
    // Every record the assembler wrote is in the dump, among the erased cells.
    std::istringstream lines(assembled);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(":00000001FF", 0) == 0)
            continue;
        std::string data = line.substr(9, line.size() - 11);
        EXPECT_NE(r.out.find(data), std::string::npos) << line;
    }
}

TEST_F(Lorrix, HexIsReadByAnIndependentTool)
{
    if (std::system("command -v srec_cat >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "srec_cat (Debian's srecord) is not installed";
    dir.write("dump.hex", lorrix({"-a"}).out);
    std::string cmd = "cd " + dir.path() + " && srec_cat dump.hex -Intel -o dump.bin -Binary 2> err.txt";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream bin(dir.file("dump.bin"), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(bin)), {});
    ASSERT_GE(bytes.size(), 2048u);
    EXPECT_EQ(bytes.substr(0, 2048), known_image().substr(0, 2048));
}

}  // namespace
