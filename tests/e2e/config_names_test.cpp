// cobrin -c with the configuration fields by name, and lorrix -v -f telling the
// word back by name, on simulated parts as a user runs them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/hex_record.h"
#include "support/parallel_board.h"
#include "support/run_program.h"
#include "support/scratch_dir.h"

namespace {

using support::RunResult;
using support::ScratchDir;

using Args = std::vector<std::string>;

bool holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A hex8 file: program word 0 and the configuration word.
std::string hex_file(unsigned word0, unsigned config)
{
    char w0[16], cfg[16];
    std::snprintf(w0, sizeof w0, "%02X%02X", word0 & 0xFF, word0 >> 8);
    std::snprintf(cfg, sizeof cfg, "%02X%02X", config & 0xFF, config >> 8);
    return support::hex_record(2, 0, 0, w0) + support::hex_record(2, 0x400E, 0, cfg) + ":00000001FF\n";
}

// One simulated chip in a folder of its own.
class Chip {
public:
    explicit Chip(const std::string& chip)
    {
        dir.write("lp_cfg", support::parallel_lp_cfg);
        dir.write("board", "chip = " + chip + "\nimage = chip.img\n");
        dir.write("f.hex", hex_file(0x0123, 0x3F3A));
    }
    RunResult cobrin(Args args) { return support::run_program({COBRIN_EXE, "cobrin", std::move(args), dir.path(), ""}); }
    RunResult lorrix(Args args) { return support::run_program({LORRIX_EXE, "lorrix", std::move(args), dir.path(), ""}); }
    // Each run must succeed; then the dump of what the chip holds.
    std::string after(const std::vector<Args>& runs, const Args& dump)
    {
        for (const Args& run : runs) {
            RunResult r = cobrin(run);
            EXPECT_EQ(r.status, 0) << r.err;
        }
        RunResult d = lorrix(dump);
        EXPECT_EQ(d.status, 0) << d.err;
        return d.out;
    }
    ScratchDir dir;
};

struct SameWord {
    const char* chip;
    Args select;  // -T for the parts without a device ID
    std::vector<Args> named;
    std::vector<Args> numbered;
};

void PrintTo(const SameWord& c, std::ostream* os) { *os << c.chip; }

class NamedConfig : public testing::TestWithParam<SameWord> {};

// The names give the word the data sheet's bits give, read back as lorrix dumps it.
TEST_P(NamedConfig, GivesTheWordOfTheNumber)
{
    const SameWord& c = GetParam();
    Args dump = c.select;
    dump.push_back("-f");
    auto with_select = [&](std::vector<Args> runs) {
        for (Args& run : runs)
            run.insert(run.begin(), c.select.begin(), c.select.end());
        return runs;
    };
    Chip by_name(c.chip), by_number(c.chip);
    const std::string named = by_name.after(with_select(c.named), dump);
    const std::string numbered = by_number.after(with_select(c.numbered), dump);
    EXPECT_EQ(named, numbered);
    EXPECT_TRUE(holds(named, "400E00")) << named;
}

// clang-format off
const SameWord same_words[] = {
    // /PWRTE: ON clears bit 3 on a 16F84; the CP bits 13:4 go together.
    {"16f84", {"-T", "16f84"}, {{"-c", "FOSC=HS,WDTE=OFF,PWRTE=ON,CP=OFF"}}, {{"-c", "0x3FF2"}}},
    {"16f84", {"-T", "16f84"}, {{"-c", "fosc=lp,cp=on"}}, {{"-c", "0x000C"}}},
    // On a 16C84 PWRTE is active high, and bit 4 alone protects.
    {"16c84", {"-T", "16c84"}, {{"-c", "FOSC=XT,PWRTE=ON,CP=ON"}}, {{"-c", "0x3FED"}}},
    {"16f628a", {}, {{"-c", "FOSC=INTOSCIO,WDTE=OFF,MCLRE=OFF,LVP=OFF,CPD=ON"}}, {{"-c", "0x3E58"}}},
    // The bandgap bits are the chip's either way.
    {"12f675", {}, {{"-c", "FOSC=INTRCIO,PWRTE=ON,BOREN=OFF"}}, {{"-c", "0x3FAC"}}},
    // CP in two copies: 75 is 01 in each.
    {"16f627", {}, {{"-c", "CP=75,FOSC=ERCLK,BOREN=OFF"}}, {{"-c", "0x17BF"}}},
    // Fields not named take the erased value, not the chip's.
    {"16f628a", {}, {{"-c", "0x3F3A"}, {"-c", "FOSC=HS"}}, {{"-c", "0x3FEE"}}},
    // Fields not named keep the file's, whichever comes first.
    {"16f628a", {}, {{"-c", "FOSC=HS", "-x", "f.hex"}}, {{"-x", "f.hex"}, {"-c", "0x3F2A"}}},
    {"16f628a", {}, {{"-x", "f.hex", "-c", "FOSC=HS"}}, {{"-x", "f.hex"}, {"-c", "0x3F2A"}}},
    // A number after CONFIG1: is the word, as without it.
    {"16f628a", {}, {{"-c", "config1:0x3F2A"}}, {{"-c", "0x3F2A"}}},
    // The big mid-range parts, each word as gputils' __CONFIG gives it for the same settings.
    {"16f877a", {}, {{"-c", "FOSC=HS,WDTE=OFF,PWRTE=ON,LVP=OFF"}}, {{"-c", "0x3F72"}}},
    {"16f877", {}, {{"-c", "FOSC=XT,WDTE=OFF,LVP=OFF,CP=ALL"}}, {{"-c", "0x0F49"}}},
    {"16f88", {}, {{"-c", "FOSC=INTOSCIO,WDTE=OFF,MCLRE=OFF,LVP=OFF"}}, {{"-c", "0x3F58"}}},
    {"16f88", {}, {{"-c", "CONFIG2:IESO=OFF"}}, {{"-c", "CONFIG2:0x3FFD"}}},
    {"16f819", {}, {{"-c", "FOSC=EXTRCIO,WRT=1536,CCPMX=RB3"}}, {{"-c", "0x29FE"}}},
    {"16f886", {}, {{"-c", "FOSC=INTRC_NOCLKOUT,WDTE=OFF,LVP=OFF"}}, {{"-c", "0x2FF4"}}},
    {"16f886", {}, {{"-c", "CONFIG2:BOR4V=BOR21V,WRT=HALF"}}, {{"-c", "CONFIG2:0x38FF"}}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Parts, NamedConfig, testing::ValuesIn(same_words));

class NamedConfigRefused : public testing::Test {
protected:
    Chip chip{"16f628a"};
};

// Every way the names can be wrong ends with status 1, says what is wrong, and
// writes nothing: not even a file given before the -c.
TEST_F(NamedConfigRefused, NamingWhatThePartLacksWritesNothing)
{
    struct Case {
        Args args;
        std::string says;
        bool lists;  // the part's fields and values follow
    };
    const Case cases[] = {
        {{"-x", "f.hex", "-c", "FOSC=HS,BODEN=ON"}, "cobrin: -c: the PIC16F628A's CONFIG1 has no field BODEN: nothing was written", true},
        {{"-c", "CP=HALF"}, "cobrin: -c: the PIC16F628A's CP has no value HALF: nothing was written", true},
        {{"-c", "FOSC=HS,fosc=XT"}, "cobrin: -c: FOSC is given twice: nothing was written", true},
        {{"-x", "f.hex", "-c", "CONFIG2:IESO=OFF"},
         "cobrin: -c CONFIG2: the PIC16F628A has one configuration word (CONFIG1 at 0x2007), no CONFIG2: nothing was "
         "written",
         false},
        {{"-c", "CONFIG2:0x3FFC"}, "no CONFIG2: nothing was written", false},
        {{"-c", "CONFIG3:FOSC=HS"}, "cobrin: -c: there is no CONFIG3", false},
        {{"-c", "FOSC"}, "expecting configuration word / fuses, got \"FOSC\"", false},
        {{"-c", "FOSC=HS,,WDTE=OFF"}, "cobrin: -c: \"\" is not NAME=VALUE", false},
    };
    const std::string before = chip.lorrix({"-p", "-f"}).out;
    for (const Case& c : cases) {
        RunResult r = chip.cobrin(c.args);
        EXPECT_EQ(r.status, 1) << c.says;
        EXPECT_TRUE(holds(r.err, c.says)) << r.err;
        if (c.lists) {
            EXPECT_TRUE(holds(r.err, " has these fields and values (in any case):\n"
                                     "  FOSC=LP|XT|HS|ECIO|INTOSCIO|INTOSCCLK|EXTRCIO|EXTRCCLK\n  WDTE=ON|OFF\n"
                                     "  PWRTE=ON|OFF\n  MCLRE=ON|OFF\n  BOREN=ON|OFF\n  LVP=ON|OFF\n  CPD=ON|OFF\n"
                                     "  CP=ON|OFF\n"))
                << r.err;
        }
        EXPECT_FALSE(holds(r.err, "programmed")) << r.err;
        EXPECT_EQ(chip.lorrix({"-p", "-f"}).out, before) << c.says;
    }
}

// The rows of old stand for a 16C84 or a 16F84: the fields they share go by
// name, the others need the part named.
TEST(NamedConfigOldRows, NameOnlyWhatBothPartsShare)
{
    Chip chip("16f84");
    RunResult pwrte = chip.cobrin({"-c", "FOSC=HS,PWRTE=ON"});
    EXPECT_EQ(pwrte.status, 1);
    EXPECT_TRUE(holds(pwrte.err, "cobrin: -c: PWRTE: the 16C84's and the 16F84's differ: give -T 16c84 or -T 16f84: "
                                 "nothing was written"))
        << pwrte.err;
    EXPECT_EQ(chip.after({{"-c", "FOSC=HS,WDTE=OFF"}}, {"-f"}), support::hex_record(2, 0x400E, 0, "FA3F") +
                                                                     ":00000001FF\n");
    RunResult told = chip.lorrix({"-v", "-f"});
    EXPECT_TRUE(holds(told.err, "CONFIG1 0x3FFA: FOSC=HS WDTE=OFF PWRTE=0x0008 CP=0x0010 (PWRTE, CP as numbers: the "
                                "16C84's and the 16F84's differ: give -T 16c84 or -T 16f84)\n"))
        << told.err;
}

// lorrix -v -f tells the word by name on the error stream; the dump is the same.
TEST(NamedConfigTold, LorrixNamesTheFields)
{
    struct Case {
        const char* chip;
        const char* config;
        const char* line;
    };
    const Case cases[] = {
        {"16f628a", "FOSC=HS,WDTE=OFF,LVP=OFF",
         "CONFIG1 0x216A: FOSC=HS WDTE=OFF PWRTE=OFF MCLRE=ON BOREN=ON LVP=OFF CPD=OFF CP=OFF\n"},
        // Mixed copies of CP are no named value: a number, the bits in place.
        {"16f627", "0x3BFF", "CONFIG1 0x39FF: FOSC=ERCLK WDTE=ON PWRTE=OFF MCLRE=ON BOREN=ON LVP=ON CPD=OFF CP=0x3800\n"},
        {"12f675", "CP=ON,FOSC=EC", "FOSC=EC WDTE=ON PWRTE=OFF MCLRE=ON BOREN=ON CP=ON CPD=OFF\n"},
    };
    for (const Case& c : cases) {
        Chip chip(c.chip);
        ASSERT_EQ(chip.cobrin({"-c", c.config}).status, 0) << c.chip;
        RunResult quiet = chip.lorrix({"-f"});
        RunResult told = chip.lorrix({"-v", "-f"});
        EXPECT_TRUE(holds(told.err, c.line)) << told.err;
        EXPECT_FALSE(holds(quiet.err, "CONFIG1")) << quiet.err;
        EXPECT_EQ(told.out, quiet.out);
    }
}

}  // namespace
