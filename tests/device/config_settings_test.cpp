// Settings by name resolved against a part's tables, on the parts with a second
// configuration word too, which no simulated chip has.
#include "device/config_settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

chip_info row_named(const char* part)
{
    chip_info row{};
    row.name = part;
    row.type = chip_pic;
    return row;
}

bool holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(ConfigSettings, EachWordTakesItsOwnFields)
{
    struct Case {
        const char* part;
        int word;
        std::vector<FieldSetting> settings;
        std::uint16_t mask, bits;
    };
    const Case cases[] = {
        {"16f88", 2, {{"fcmen", "off"}}, 0x0001, 0x0000},
        {"16f88", 2, {{"IESO", "ON"}, {"FCMEN", "OFF"}}, 0x0003, 0x0002},
        {"16f887", 2, {{"WRT", "1fourth"}, {"BOR4V", "BOR21V"}}, 0x0700, 0x0200},
        {"16f887", 1, {{"BOREN", "NSLEEP"}, {"DEBUG", "ON"}}, 0x2300, 0x0200},
        {"16f877", 1, {{"CP", "UPPER_256"}}, 0x3030, 0x2020},
    };
    for (const Case& c : cases) {
        host::Result<ConfigOverlay> o = resolve_settings(row_named(c.part), c.word, c.settings);
        ASSERT_TRUE(o.has_value()) << c.part << ": " << o.error().message;
        EXPECT_EQ(o->mask, c.mask) << c.part;
        EXPECT_EQ(o->bits, c.bits) << c.part;
    }
}

// A field of the other word, or a value the part does not implement, is refused
// with the way to it, and the list names both words.
TEST(ConfigSettings, RefusalsPointToTheOtherWord)
{
    host::Result<ConfigOverlay> wrong_word = resolve_settings(row_named("16f88"), 1, {{"IESO", "OFF"}});
    ASSERT_FALSE(wrong_word.has_value());
    EXPECT_TRUE(holds(wrong_word.error().message,
                      "-c: the PIC16F88's CONFIG1 has no field IESO (IESO is in CONFIG2: -c CONFIG2:IESO=...)"))
        << wrong_word.error().message;
    EXPECT_TRUE(holds(wrong_word.error().message, " CONFIG2 (-c CONFIG2:NAME=VALUE,...):\n  FCMEN=ON|OFF\n  IESO=ON|OFF"))
        << wrong_word.error().message;
    host::Result<ConfigOverlay> unimplemented = resolve_settings(row_named("16f882"), 2, {{"WRT", "256"}});
    ASSERT_FALSE(unimplemented.has_value());
    EXPECT_EQ(unimplemented.error().status, 1);
    EXPECT_TRUE(holds(unimplemented.error().message, "the PIC16F882's WRT has no value 256"));
}

TEST(ConfigSettings, WordsAreToldByName)
{
    const ConfigWordFields* config2 = config_fields(row_named("16f887"), 2);
    ASSERT_NE(config2, nullptr);
    EXPECT_EQ(describe_fields(*config2, 0x3EFF), "BOR4V=BOR21V WRT=OFF");
    const ConfigWordFields* config1 = config_fields(row_named("16f877"), 1);
    ASSERT_NE(config1, nullptr);
    EXPECT_EQ(describe_fields(*config1, 0x1FEF),
              "FOSC=RC WDTE=ON PWRTE=OFF CP=0x1020 BOREN=ON LVP=ON CPD=OFF WRT=ON DEBUG=OFF");
}

}  // namespace
