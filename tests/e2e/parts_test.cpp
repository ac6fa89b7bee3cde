// The flash PICs beyond the 16x84, each programmed from an image gpasm made
// (tests/data/<part>.hex) and read back whole, as a user would run the programs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/hex_record.h"
#include "support/hex_words.h"
#include "support/parallel_board.h"
#include "support/run_program.h"
#include "support/scratch_dir.h"

namespace {

using support::RunResult;
using support::ScratchDir;
using Words = std::map<unsigned, unsigned>;

constexpr unsigned osccal_address = 0x03FF;
constexpr unsigned config_address = 0x2007;
constexpr unsigned config2_address = 0x2008;
constexpr unsigned calibration_address = 0x2009;
constexpr unsigned data_start = 0x2100;
constexpr unsigned bandgap_bits = 0x3000;

// The calibration of every calibrated board below. Neither is an erased value
// (0x3FFF, bandgap 3), so a calibration an erase lost shows.
constexpr unsigned board_osccal = 0x3450;
constexpr unsigned board_bandgap = 2;
// The 16F88x's calibration word, one seen on a 16F887: not the board's default,
// so a board key the chip ignores shows too.
constexpr unsigned board_calibration = 0x21FF;

enum class Calibration {
    none,
    osccal,  // 0x3FF and configuration bits 13:12 are the chip's
    word,    // 0x2009 is the chip's
};

struct Part {
    const char* name;  // the board's chip = and the image's file name
    unsigned program_words;
    unsigned data_bytes;
    unsigned config_bits;   // the bits the configuration word holds; the rest read as the chip likes
    unsigned config2_bits;  // the same for CONFIG2 at 0x2008, 0 on a part without one
    Calibration calibration;
    int revision;  // the board's revision, -1 for a part without a device ID
};

bool has_osccal(const Part& p) { return p.calibration == Calibration::osccal; }

void PrintTo(const Part& p, std::ostream* os) { *os << p.name; }

using enum Calibration;

// clang-format off
const Part parts[] = {
    {"16f83",   512,  64,  0x3FFF, 0,      none,   -1},
    {"16f84a",  1024, 64,  0x3FFF, 0,      none,   2},
    {"16f627",  1024, 128, 0x3DFF, 0,      none,   1},
    {"16f628",  2048, 128, 0x3DFF, 0,      none,   2},
    {"16f627a", 1024, 128, 0x21FF, 0,      none,   3},
    {"16f628a", 2048, 128, 0x21FF, 0,      none,   5},
    {"16f648a", 4096, 256, 0x21FF, 0,      none,   0},
    {"12f629",  1024, 128, 0x31FF, 0,      osccal, 31},
    {"12f675",  1024, 128, 0x31FF, 0,      osccal, 16},
    {"16f630",  1024, 128, 0x31FF, 0,      osccal, 7},
    {"16f676",  1024, 128, 0x31FF, 0,      osccal, 10},
    {"16f873a", 4096, 128, 0x2FCF, 0,      none,   7},
    {"16f874a", 4096, 128, 0x2FCF, 0,      none,   1},
    {"16f876a", 8192, 256, 0x2FCF, 0,      none,   3},
    {"16f877a", 8192, 256, 0x2FCF, 0,      none,   7},
    {"16f87",   4096, 256, 0x3FFF, 0x0003, none,   2},
    {"16f88",   4096, 256, 0x3FFF, 0x0003, none,   5},
    {"16f818",  1024, 128, 0x3FFF, 0,      none,   1},
    {"16f819",  2048, 256, 0x3FFF, 0,      none,   4},
    {"16f882",  2048, 128, 0x3FFF, 0x0700, word,   1},
    {"16f883",  4096, 256, 0x3FFF, 0x0700, word,   3},
    {"16f884",  4096, 256, 0x3FFF, 0x0700, word,   4},
    {"16f886",  8192, 256, 0x3FFF, 0x0700, word,   2},
    {"16f887",  8192, 256, 0x3FFF, 0x0700, word,   18},
    {"16f870",  2048, 64,  0x3BFF, 0,      none,   1},
    {"16f871",  2048, 64,  0x3BFF, 0,      none,   3},
    {"16f872",  2048, 64,  0x3BFF, 0,      none,   2},
    {"16f873",  4096, 128, 0x3BFF, 0,      none,   4},
    {"16f874",  4096, 128, 0x3BFF, 0,      none,   5},
    {"16f876",  8192, 256, 0x3BFF, 0,      none,   6},
    {"16f877",  8192, 256, 0x3BFF, 0,      none,   17},
};
// clang-format on

std::string upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::string data_file(const std::string& name)
{
    std::ifstream in(std::string(TEST_DATA_DIR) + "/" + name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// `words` as an inhx32 file, one record a word, low byte first.
// An inhx32 file of `words`: runs of consecutive words in records of up to 8, as
// an assembler writes them (the ID words in one record, none across 0x2000).
std::string hex_file(const Words& words)
{
    std::string text;
    std::string data;
    unsigned start = 0, count = 0;
    auto flush = [&] {
        if (count != 0)
            text += support::hex_record(static_cast<int>(2 * count), 2 * start, 0, data);
        data.clear();
        count = 0;
    };
    char word[8];
    for (const auto& [a, value] : words) {
        if (count == 8 || (count != 0 && (a != start + count || a == 0x2000)))
            flush();
        if (count == 0)
            start = a;
        std::snprintf(word, sizeof word, "%02X%02X", value & 0xFF, (value >> 8) & 0xFF);
        data += word;
        ++count;
    }
    flush();
    return text + ":00000001FF\n";
}

std::string board_text(const Part& p)
{
    std::string text = std::string("chip = ") + p.name + "\nimage = chip.img\n";
    if (p.revision >= 0)
        text += "revision = " + std::to_string(p.revision) + "\n";
    char lines[48];
    if (p.calibration == osccal) {
        std::snprintf(lines, sizeof lines, "osccal = 0x%04X\nbandgap = %u\n", board_osccal, board_bandgap);
        text += lines;
    }
    if (p.calibration == word) {
        std::snprintf(lines, sizeof lines, "calibration = 0x%04X\n", board_calibration);
        text += lines;
    }
    return text;
}

// Every cell the part has: program memory, ID words, configuration words, the
// calibration word, data EEPROM.
std::vector<unsigned> cells_of(const Part& p)
{
    std::vector<unsigned> cells;
    for (unsigned a = 0; a < p.program_words; ++a)
        cells.push_back(a);
    for (unsigned a : {0x2000u, 0x2001u, 0x2002u, 0x2003u, config_address})
        cells.push_back(a);
    if (p.config2_bits != 0)
        cells.push_back(config2_address);
    if (p.calibration == word)
        cells.push_back(calibration_address);
    for (unsigned n = 0; n < p.data_bytes; ++n)
        cells.push_back(data_start + n);
    return cells;
}

// What the chip must hold after `image` went into an erased one: the image's
// cells, erased ones elsewhere, and the board's calibration on a calibrated part.
unsigned expected(const Part& p, const Words& image, unsigned a)
{
    auto named = image.find(a);
    unsigned value = named != image.end() ? named->second : (a >= data_start ? 0xFF : 0x3FFF);
    if (has_osccal(p) && a == osccal_address)
        return board_osccal;
    if (has_osccal(p) && a == config_address)
        return (value & ~bandgap_bits) | (board_bandgap << 12);
    if (p.calibration == word && a == calibration_address)
        return board_calibration;
    return value;
}

unsigned compared_bits(const Part& p, unsigned a)
{
    if (a == config_address)
        return p.config_bits;
    if (a == config2_address)
        return p.config2_bits;
    return a >= data_start ? 0xFF : 0x3FFF;
}

// The cells of `dump` that differ from what `image` asks for, the first few named.
std::string differences(const Part& p, const Words& dump, const Words& image)
{
    std::string out;
    int shown = 0;
    char line[80];
    for (unsigned a : cells_of(p)) {
        auto got = dump.find(a);
        unsigned want = expected(p, image, a) & compared_bits(p, a);
        if (got != dump.end() && (got->second & compared_bits(p, a)) == want)
            continue;
        if (got == dump.end())
            std::snprintf(line, sizeof line, "0x%04x: not in the dump, want 0x%04x\n", a, want);
        else
            std::snprintf(line, sizeof line, "0x%04x: 0x%04x, want 0x%04x\n", a, got->second, want);
        if (++shown <= 8)
            out += line;
    }
    return shown > 8 ? out + std::to_string(shown - 8) + " more\n" : out;
}

class OnBoard : public testing::Test {
protected:
    void SetUp() override { dir.write("lp_cfg", support::parallel_lp_cfg); }
    void board(const std::string& text) { dir.write("board", text); }
    RunResult cobrin(std::vector<std::string> args)
    {
        return support::run_program({COBRIN_EXE, "cobrin", std::move(args), dir.path(), ""});
    }
    // The whole chip as lorrix dumps it in Intel hex.
    Words dump()
    {
        RunResult r = support::run_program({LORRIX_EXE, "lorrix", {"-a", "-x"}, dir.path(), ""});
        EXPECT_EQ(r.status, 0) << r.err;
        support::HexWords read = support::hex_words(r.out);
        EXPECT_EQ(read.error, "") << r.out;
        return read.words;
    }
    // The image `name` from tests/data, in the folder, as its words.
    Words image(const std::string& name)
    {
        std::string hex = data_file(name);
        dir.write(name, hex);
        support::HexWords read = support::hex_words(hex);
        EXPECT_EQ(read.error, "") << name;
        EXPECT_FALSE(read.words.empty()) << name;
        return read.words;
    }
    ScratchDir dir;
};

class Parts : public OnBoard, public testing::WithParamInterface<Part> {
protected:
    void SetUp() override
    {
        OnBoard::SetUp();
        board(board_text(GetParam()));
    }
    // A part without a device ID cannot be detected: the user names it.
    RunResult cobrin_on_part(std::vector<std::string> args)
    {
        if (GetParam().revision < 0)
            args.insert(args.begin(), {"-T", GetParam().name});
        return cobrin(std::move(args));
    }
};

TEST_P(Parts, ProgramsTheAssembledImageAndClearsIt)
{
    const Part& p = GetParam();
    const std::string file = std::string(p.name) + ".hex";
    const Words assembled = image(file);
    const std::vector<unsigned> cells = cells_of(p);
    for (const auto& [a, value] : assembled)
        ASSERT_NE(std::find(cells.begin(), cells.end(), a), cells.end()) << std::hex << "the image names 0x" << a;

    RunResult first = cobrin_on_part({"-x", file});
    ASSERT_EQ(first.status, 0) << first.err;
    if (p.revision >= 0) {
        std::string detected = "detected PIC" + upper(p.name) + ", revision " + std::to_string(p.revision);
        EXPECT_NE(first.err.find(detected), std::string::npos) << first.err;
    }
    EXPECT_EQ(differences(p, dump(), assembled), "");

    RunResult second = cobrin_on_part({"-x", file});
    EXPECT_EQ(second.status, 0) << second.err;
    EXPECT_NE(second.err.find(", programmed 0\n"), std::string::npos) << second.err;

    RunResult cleared = cobrin_on_part({"-z"});
    EXPECT_EQ(cleared.status, 0) << cleared.err;
    EXPECT_EQ(differences(p, dump(), {}), "");
}

// -e erases whatever the chip held and writes the image without reading a
// cell first: zeros left in cells the image names or leaves out would show
// (a Begin Programming Only cannot set them back). The calibration survives.
TEST_P(Parts, ErasedFirstTakesTheImageInOneRun)
{
    const Part& p = GetParam();
    const std::string file = std::string(p.name) + ".hex";
    const Words assembled = image(file);
    const Words zeros = {{0x0000, 0}, {0x0001, 0}, {p.program_words - 2, 0}, {0x2001, 0}, {data_start, 0}};
    dir.write("zeros.hex", hex_file(zeros));
    ASSERT_EQ(cobrin_on_part({"-x", "zeros.hex"}).status, 0);

    RunResult r = cobrin_on_part({"-e", "-x", file});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("\nErased the chip, read "), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("\bX"), std::string::npos) << "no cell needs a second try after the erase:\n" << r.err;
    EXPECT_EQ(differences(p, dump(), assembled), "");
}

INSTANTIATE_TEST_SUITE_P(Gpasm, Parts, testing::ValuesIn(parts),
                         [](const auto& info) { return std::string(info.param.name); });

const Part& part(const std::string& name)
{
    return *std::find_if(std::begin(parts), std::end(parts), [&](const Part& p) { return p.name == name; });
}

// A part named that is not the one on the board: nothing is written unless the
// user insists.
TEST_F(OnBoard, NamedPartThatIsNotOnTheBoard)
{
    board(board_text(part("12f675")));
    image("12f675.hex");
    image("16f628a.hex");
    ASSERT_EQ(cobrin({"-x", "12f675.hex"}).status, 0);
    const std::string before = dir.read("chip.img");
    ASSERT_FALSE(before.empty());

    RunResult refused = cobrin({"-T", "16f628a", "-x", "16f628a.hex"});
    EXPECT_EQ(refused.status, 1) << refused.err;
    EXPECT_EQ(dir.read("chip.img"), before);
    EXPECT_NE(lower(refused.err).find("16f628a"), std::string::npos) << refused.err;
    EXPECT_NE(lower(refused.err).find("12f675"), std::string::npos) << refused.err;

    RunResult forced = cobrin({"-T", "16f628a", "-F", "-x", "16f628a.hex"});
    EXPECT_NE(forced.status, 1) << forced.err;
    EXPECT_NE(dir.read("chip.img"), before) << forced.err;
}

// The 12F675's oscillator trim and bandgap bits survive an image that names the
// trim word, a full erase and a configuration word given alone.
TEST_F(OnBoard, CalibrationOutlivesProgramEraseAndFuses)
{
    const Part& p = part("12f675");
    board(board_text(p));
    image("12f675_osccal.hex");
    const std::vector<std::vector<std::string>> runs = {{"-x", "12f675_osccal.hex"}, {"-z"}, {"-c", "0x01FF"}};
    for (const std::vector<std::string>& args : runs) {
        RunResult r = cobrin(args);
        EXPECT_EQ(r.status, 0) << args[0] << "\n" << r.err;
        if (args[0] == "-x") {
            EXPECT_NE(lower(r.err).find("3ff"), std::string::npos) << "the skipped trim word goes unsaid:\n" << r.err;
        }
        Words chip = dump();
        EXPECT_EQ(chip[osccal_address], board_osccal) << args[0];
        EXPECT_EQ((chip[config_address] & bandgap_bits) >> 12, board_bandgap) << args[0];
    }
}

// A second file that names some words of an 8-word write block the chip
// already holds: the words it leaves out keep the first file's values, not
// what the write latches held before the block went in.
TEST_F(OnBoard, PartlyNamedWriteBlockKeepsTheWordsLeftOut)
{
    const Part& p = part("16f877a");
    board(board_text(p));
    Words want = image("16f877a.hex");
    ASSERT_EQ(want.count(0x0011), 1u);
    ASSERT_EQ(want.count(0x0013), 1u);
    ASSERT_EQ(cobrin({"-x", "16f877a.hex"}).status, 0);

    const Words patch = {{0x0010, 0x3410}, {0x0012, 0x3412}, {0x0014, 0x3414}};
    dir.write("patch.hex", hex_file(patch));
    RunResult r = cobrin({"-x", "patch.hex"});
    EXPECT_EQ(r.status, 0) << r.err;
    for (const auto& [a, value] : patch)
        want[a] = value;
    EXPECT_EQ(differences(p, dump(), want), "");
}

// The 16F886's calibration word at 0x2009 is the chip's: an image, an erase
// and a file that names the word all leave it as the factory wrote it.
TEST_F(OnBoard, CalibrationWordOutlivesEraseAndProgram)
{
    const Part& p = part("16f886");
    board(board_text(p));
    const Words assembled = image("16f886.hex");
    Words naming_it = assembled;
    naming_it[calibration_address] = 0x0000;
    dir.write("naming.hex", hex_file(naming_it));
    const std::vector<std::vector<std::string>> runs = {
        {"-x", "16f886.hex"}, {"-z"}, {"-x", "16f886.hex"}, {"-z", "-x", "naming.hex"}};
    for (std::size_t run = 0; run < runs.size(); ++run) {
        RunResult r = cobrin(runs[run]);
        EXPECT_EQ(r.status, 0) << "run " << run << "\n" << r.err;
        if (runs[run].back() == "naming.hex") {
            EXPECT_NE(r.err.find("2009"), std::string::npos) << "the skipped word goes unsaid:\n" << r.err;
        }
        EXPECT_EQ(dump()[calibration_address], board_calibration) << "run " << run;
    }
    EXPECT_EQ(differences(p, dump(), assembled), "");
}

// A stored configuration with MCLR off and the internal oscillator runs the code
// as soon as the supply comes up, unless the programming voltage is there first:
// the second run must still get in and read back every cell it writes.
TEST_F(OnBoard, VppFirstPartWithCodeRunningIsProgrammedAgain)
{
    const Part& p = part("16f628a");
    board(board_text(p));
    const Words assembled = image("16f628a.hex");
    ASSERT_EQ(cobrin({"-x", "16f628a.hex"}).status, 0);

    RunResult again = cobrin({"-F", "-a", "-x", "16f628a.hex"});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.err.find(", programmed 0\n"), std::string::npos) << "-F writes every cell again:\n" << again.err;
    EXPECT_EQ(differences(p, dump(), assembled), "");
}

}  // namespace

namespace {

// What -T names, held against the device ID before anything is written.
struct Naming {
    const char* name;
    const char* board;
    std::vector<std::string> args;
    int status;
    const char* err_has;
};

void PrintTo(const Naming& n, std::ostream* os) { *os << n.name; }

const Naming namings[] = {
    {"named_in_any_case", "chip = 16f84a\nrevision = 3\n", {"-T", "16F84A", "-Q"}, 0,
     "\ndetected PIC16F84A, revision 3\nusing 16f84a (9) chip\n"},
    {"no_id_for_a_part_with_one", "chip = 16f84\n", {"-T", "16f84a", "-z"}, 1,
     "\ncobrin: the chip in the socket is a chip without a device ID (0x2006 reads 0x3FFF), not the PIC16F84A that "
     "-T names: nothing was written; name the part in the socket, or give -F to go on\n"},
    {"an_id_for_a_part_without", "chip = 16f84a\n", {"-T", "16f84", "-z"}, 1,
     "\ndetected PIC16F84A, revision 0\ncobrin: the chip in the socket is a PIC16F84A (device ID 0x0560), not the "
     "PIC16F84 that -T names"},
    {"forced", "chip = 16f84\n", {"-F", "-T", "16f84a", "-Q"}, 0, ": going on as -F says\nusing 16f84a (9) chip\n"},
    {"numbered_rows_unseen", "chip = 16f84a\n", {"-T", "1684", "-Q"}, 0, "\nusing 16x84 (1) chip\n"},
    {"no_id_keeps_the_old_row", "chip = 16f84\n", {"-Q"}, 0, "\nno eeprom detected \nasuming 16x84 (1) chip\n"},
};

class PartNaming : public OnBoard, public testing::WithParamInterface<Naming> {};

TEST_P(PartNaming, IsHeldAgainstTheDeviceId)
{
    const Naming& n = GetParam();
    board(std::string(n.board) + "image = chip.img\n");
    RunResult r = cobrin(n.args);
    EXPECT_EQ(r.status, n.status) << r.err;
    EXPECT_NE(r.err.find(n.err_has), std::string::npos) << r.err;
    if (n.status != 0) {
        EXPECT_EQ(r.err.find("Read "), std::string::npos) << "a refused run reads and writes no cell:\n" << r.err;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PartNaming, testing::ValuesIn(namings),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// A chip that starts code-protected, one part of each erase: the erase lifts the
// protection and the image then goes in whole. A protected 12F675 cannot show
// its OSCCAL word: the run says it is lost rather than writing back a zero.
class ProtectedParts : public OnBoard, public testing::WithParamInterface<const char*> {};

TEST_P(ProtectedParts, AreErasedAndProgrammed)
{
    const Part& p = part(GetParam());
    board(board_text(p) + "protect = 1\n");
    const std::string file = std::string(p.name) + ".hex";
    const Words assembled = image(file);
    RunResult note = support::run_program({LORRIX_EXE, "lorrix", {"-p"}, dir.path(), ""});
    EXPECT_NE(note.err.find("code-protected"), std::string::npos) << note.err;

    RunResult erased = cobrin({"-z", "-x", file});
    EXPECT_EQ(erased.status, 0) << erased.err;
    if (has_osccal(p)) {
        EXPECT_NE(erased.err.find("it cannot be kept"), std::string::npos) << erased.err;
        Words chip = dump();
        EXPECT_EQ(chip[osccal_address], 0x3FFFu) << "no word but the factory's is written there";
        EXPECT_EQ((chip[config_address] & bandgap_bits) >> 12, board_bandgap) << "the bandgap bits stay readable";
        return;
    }
    EXPECT_EQ(differences(p, dump(), assembled), "");
}

// With -e the erase lifts the protection in the same run that writes the image.
TEST_P(ProtectedParts, AreRewrittenInOneRunByErasingFirst)
{
    const Part& p = part(GetParam());
    board(board_text(p) + "protect = 1\n");
    const std::string file = std::string(p.name) + ".hex";
    const Words assembled = image(file);
    std::vector<std::string> args = {"-e", "-x", file};
    if (p.revision < 0)
        args.insert(args.begin(), {"-T", p.name});
    RunResult r = cobrin(args);
    EXPECT_EQ(r.status, 0) << r.err;
    if (!has_osccal(p)) {
        EXPECT_EQ(differences(p, dump(), assembled), "");
    }
}

INSTANTIATE_TEST_SUITE_P(OneOfEachErase, ProtectedParts,
                         testing::Values("16f627", "16f628a", "12f675", "16f877a", "16f877", "16f83"));

// A cell that does not take its value after -e is named and fails the run,
// a word written alone and one of a block of latches.
class WornAfterErase : public OnBoard, public testing::WithParamInterface<const char*> {};

TEST_P(WornAfterErase, IsReportedAndFailsTheRun)
{
    const Part& p = part(GetParam());
    board(board_text(p) + "worn = 0x0001\n");
    const std::string file = std::string(p.name) + ".hex";
    const Words assembled = image(file);
    ASSERT_NE(assembled.at(0x0001), 0x3FFFu) << "the image must write the worn word";
    RunResult r = cobrin({"-e", "-x", file});
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_NE(r.err.find("cell 0x0001: wanted 0x"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Failed 1 cells: they do not hold what was asked\n"), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(WordsAndBlocks, WornAfterErase, testing::Values("16f628a", "16f877a"));

// A 24Cxx has no erase to run before its file: -e is refused before a byte is written.
TEST_F(OnBoard, EraseFirstIsRefusedOnAnEeprom)
{
    board("chip = 24c16\nimage = chip.img\n");
    dir.write("f.hex", ":0100000055AA\n:00000001FF\n");
    RunResult r = cobrin({"-e", "-x", "f.hex"});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("-e erases a PIC before its file"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("programmed"), std::string::npos) << r.err;
}

// The other ways in and out, on one part of each family: hex16 in, compare-only,
// ID words, and lorrix's areas one at a time.
class PartPaths : public OnBoard, public testing::WithParamInterface<const char*> {};

TEST_P(PartPaths, TakeAndGiveTheSameCells)
{
    const Part& p = part(GetParam());
    board(board_text(p));
    const std::string file = std::string(p.name) + ".hex";
    const Words assembled = image(file);
    ASSERT_EQ(cobrin({"-x", file}).status, 0);
    RunResult hex16 = support::run_program({LORRIX_EXE, "lorrix", {"-a", "-y"}, dir.path(), ""});
    ASSERT_EQ(hex16.status, 0) << hex16.err;
    dir.write("copy.hex", hex16.out);

    RunResult same = cobrin({"-n", "-y", "copy.hex"});
    EXPECT_EQ(same.status, 0) << same.err;
    ASSERT_EQ(cobrin({"-z"}).status, 0);
    RunResult differs = cobrin({"-n", "-x", file});
    EXPECT_EQ(differs.status, 3) << "an erased chip differs from the image:\n" << differs.err;

    RunResult back = cobrin({"-y", "copy.hex", "-i", "1,2,3,4"});
    EXPECT_EQ(back.status, 0) << back.err;
    Words want = assembled;
    for (unsigned k = 0; k < 4; ++k)
        want[0x2000 + k] = k + 1;
    EXPECT_EQ(differences(p, dump(), want), "");
    for (const char* area : {"-p", "-d", "-i", "-f"}) {
        RunResult r = support::run_program({LORRIX_EXE, "lorrix", {area, "-x"}, dir.path(), ""});
        EXPECT_EQ(r.status, 0) << area << "\n" << r.err;
        EXPECT_NE(r.out.find(":00000001FF"), std::string::npos) << area;
    }
}

INSTANTIATE_TEST_SUITE_P(OneOfEachFamily, PartPaths, testing::Values("16f627", "16f628a", "12f675", "16f83"));

}  // namespace
