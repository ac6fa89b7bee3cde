/*
 * Finds the named fields of a part's configuration words. A row's name leads through part_words to
 * one or two ConfigWordFields, whose span leads to the field array, and a listed field's own span
 * to its values. Parts with the same layout point at the same tables. All of these are constants
 * with static storage, so the pointers and spans handed out stay valid for the whole run and
 * nobody frees them. field_values then turns the three kinds of field into one form, a list of
 * names with bits.
 */
#include "device/config_fields.h"

#include <array>
#include <cstring>

namespace {

// Field and value names as the data sheets give them; where a data sheet names a
// value only by its meaning, as the assemblers' include files spell it (INTOSCIO,
// 1FOURTH). Fields go from the lowest bit up, as a dump lists them.

constexpr ConfigValue fosc_4[] = {{"LP", 0x0}, {"XT", 0x1}, {"HS", 0x2}, {"RC", 0x3}};

// FOSC2 is bit 4, FOSC1:0 bits 1:0.
constexpr ConfigValue fosc_627[] = {
    {"LP", 0x00},       {"XT", 0x01},        {"HS", 0x02},   {"ECIO", 0x03},
    {"INTOSCIO", 0x10}, {"INTOSCCLK", 0x11}, {"ERIO", 0x12}, {"ERCLK", 0x13},
};
// The bits are those of fosc_627; just the names of 0x12 and 0x13 differ.
constexpr ConfigValue fosc_627a[] = {
    {"LP", 0x00},       {"XT", 0x01},        {"HS", 0x02},      {"ECIO", 0x03},
    {"INTOSCIO", 0x10}, {"INTOSCCLK", 0x11}, {"EXTRCIO", 0x12}, {"EXTRCCLK", 0x13},
};
// As fosc_627a but for 0x03, which is EC here and ECIO there.
constexpr ConfigValue fosc_87[] = {
    {"LP", 0x00},       {"XT", 0x01},        {"HS", 0x02},      {"EC", 0x03},
    {"INTOSCIO", 0x10}, {"INTOSCCLK", 0x11}, {"EXTRCIO", 0x12}, {"EXTRCCLK", 0x13},
};
// FOSC2:0 in bits 2:0.
constexpr ConfigValue fosc_675[] = {
    {"LP", 0x0},      {"XT", 0x1},       {"HS", 0x2},      {"EC", 0x3},
    {"INTRCIO", 0x4}, {"INTRCCLK", 0x5}, {"EXTRCIO", 0x6}, {"EXTRCCLK", 0x7},
};
// The same eight codes as fosc_675, with other names for 4 to 7.
constexpr ConfigValue fosc_88x[] = {
    {"LP", 0x0},
    {"XT", 0x1},
    {"HS", 0x2},
    {"EC", 0x3},
    {"INTRC_NOCLKOUT", 0x4},
    {"INTRC_CLKOUT", 0x5},
    {"EXTRC_NOCLKOUT", 0x6},
    {"EXTRC_CLKOUT", 0x7},
};

// Code protection over several bits: all of them 0 protects.
constexpr ConfigValue cp_84[] = {{"ON", 0x0000}, {"OFF", 0x3FF0}};
// Two copies of CP1:CP0, in bits 13:12 and 11:10.
constexpr ConfigValue cp_627[] = {{"ALL", 0x0000}, {"75", 0x1400}, {"50", 0x2800}, {"OFF", 0x3C00}};
// Two copies of CP1:CP0, in bits 13:12 and 5:4; the 2K parts have all or nothing.
constexpr ConfigValue cp_877[] = {{"ALL", 0x0000}, {"HALF", 0x1010}, {"UPPER_256", 0x2020}, {"OFF", 0x3030}};
// The two middle codes have no name here: a word holding 0x1010 in these bits matches neither
// entry, and describe_fields shows it as CP=0x1010.
constexpr ConfigValue cp_870[] = {{"ALL", 0x0000}, {"OFF", 0x3030}};

// Self-write protection, WRT1:WRT0 in bits 10:9: how much of the low program
// memory a program may not write.
constexpr ConfigValue wrt_877a[] = {{"HALF", 0x000}, {"1FOURTH", 0x200}, {"256", 0x400}, {"OFF", 0x600}};
constexpr ConfigValue wrt_88[] = {{"ALL", 0x000}, {"2048", 0x200}, {"256", 0x400}, {"OFF", 0x600}};
// 0x000 has no name on this part, so a word with both bits clear is shown as WRT=0x0000 and cannot
// be asked for by name.
constexpr ConfigValue wrt_818[] = {{"1024", 0x200}, {"512", 0x400}, {"OFF", 0x600}};
constexpr ConfigValue wrt_819[] = {{"1536", 0x000}, {"1024", 0x200}, {"512", 0x400}, {"OFF", 0x600}};
constexpr ConfigValue wrt_887[] = {{"HALF", 0x000}, {"1FOURTH", 0x200}, {"256", 0x400}, {"OFF", 0x600}};
// Unlike wrt_887 there is no entry for 0x400; a word read with it is shown in hex.
constexpr ConfigValue wrt_882[] = {{"HALF", 0x000}, {"1FOURTH", 0x200}, {"OFF", 0x600}};

// Either value of the bit names a pin, so the field is a list rather than ON and OFF.
constexpr ConfigValue ccpmx_88[] = {{"RB3", 0x0000}, {"RB0", 0x1000}};
constexpr ConfigValue ccpmx_818[] = {{"RB3", 0x0000}, {"RB2", 0x1000}};
// Two bits, 9:8, where the other layouts have a single BOREN bit; hence a list, though it too has
// an ON and an OFF.
constexpr ConfigValue boren_88x[] = {{"OFF", 0x000}, {"SBODEN", 0x100}, {"NSLEEP", 0x200}, {"ON", 0x300}};
constexpr ConfigValue bor4v_88x[] = {{"BOR21V", 0x000}, {"BOR40V", 0x100}};

// Short names for the enumerators, to keep the field tables below readable.
constexpr FieldValues set = FieldValues::on_set;
constexpr FieldValues clear = FieldValues::on_clear;
constexpr FieldValues listed = FieldValues::listed;

// As a field's refusal this makes add_setting turn the field down and describe_fields print its
// bits in hex; FOSC and WDTE, which carry none, can still be set by name.
constexpr const char* differs_84 = "the 16C84's and the 16F84's differ: give -T 16c84 or -T 16f84";

// The rows of old stand for a 16C84 or a 16F84, whichever is in the socket.
constexpr ConfigField either_84[] = {
    {"FOSC", 0x0003, listed, fosc_4},
    {"WDTE", 0x0004, set},
    {"PWRTE", 0x0008, set, {}, differs_84},
    {"CP", 0x0010, clear, {}, differs_84},
};
// PWRTE is active high on a 16C84; bit 4 alone protects.
constexpr ConfigField pic16c84[] = {
    {"FOSC", 0x0003, listed, fosc_4},
    {"WDTE", 0x0004, set},
    {"PWRTE", 0x0008, set},
    {"CP", 0x0010, clear},
};
// Bit 3 has the opposite sense to the 16C84's: PWRTE=ON is 0x0008 there and 0 here. CP covers the
// ten bits 13:4, and gets a name when they are all 0 or all 1; a mixture is shown in hex.
constexpr ConfigField pic16f84[] = {
    {"FOSC", 0x0003, listed, fosc_4},
    {"WDTE", 0x0004, set},
    {"PWRTE", 0x0008, clear},
    {"CP", 0x3FF0, listed, cp_84},
};
// FOSC's mask 0x0013 is split, bit 4 and bits 1:0, since WDTE and PWRTE sit between them at bits 2
// and 3.
constexpr ConfigField pic16f627[] = {
    {"FOSC", 0x0013, listed, fosc_627}, {"WDTE", 0x0004, set},  {"PWRTE", 0x0008, clear},
    {"MCLRE", 0x0020, set},             {"BOREN", 0x0040, set}, {"LVP", 0x0080, set},
    {"CPD", 0x0100, clear},             {"CP", 0x3C00, listed, cp_627},
};
// Protection is the single bit 13 here, against the four bits of pic16f627, so ON and OFF do
// without a list.
constexpr ConfigField pic16f627a[] = {
    {"FOSC", 0x0013, listed, fosc_627a}, {"WDTE", 0x0004, set},  {"PWRTE", 0x0008, clear},
    {"MCLRE", 0x0020, set},              {"BOREN", 0x0040, set}, {"LVP", 0x0080, set},
    {"CPD", 0x0100, clear},              {"CP", 0x2000, clear},
};
// Bits 13:12 are the factory's bandgap trim, no field.
constexpr ConfigField pic12f675[] = {
    {"FOSC", 0x0007, listed, fosc_675}, {"WDTE", 0x0008, set},  {"PWRTE", 0x0010, clear},
    {"MCLRE", 0x0020, set},             {"BOREN", 0x0040, set}, {"CP", 0x0080, clear},
    {"CPD", 0x0100, clear},
};
// Bits 4, 5 and 12 belong to no field, which is why the word's mask below is 0x2FCF.
constexpr ConfigField pic16f877a[] = {
    {"FOSC", 0x0003, listed, fosc_4}, {"WDTE", 0x0004, set},  {"PWRTE", 0x0008, clear},
    {"BOREN", 0x0040, set},           {"LVP", 0x0080, set},   {"CPD", 0x0100, clear},
    {"WRT", 0x0600, listed, wrt_877a}, {"DEBUG", 0x0800, clear}, {"CP", 0x2000, clear},
};

// The 16F87/88 and 16F818/819 share the layout but for WRT's sizes and CCPMX's pin.
constexpr std::array<ConfigField, 11> pic16f8x(std::span<const ConfigValue> wrt, std::span<const ConfigValue> ccpmx)
{
    // The outer braces are std::array's, the inner ones those of the array it wraps. The entries
    // must number exactly 11: one more does not compile, one fewer leaves a last field whose null
    // name the lookups would read through. The spans are stored without copying the values, so the
    // arguments must be static tables.
    return {{
        {"FOSC", 0x0013, listed, fosc_87},
        {"WDTE", 0x0004, set},
        {"PWRTE", 0x0008, clear},
        {"MCLRE", 0x0020, set},
        {"BOREN", 0x0040, set},
        {"LVP", 0x0080, set},
        {"CPD", 0x0100, clear},
        {"WRT", 0x0600, listed, wrt},
        {"DEBUG", 0x0800, clear},
        {"CCPMX", 0x1000, listed, ccpmx},
        {"CP", 0x2000, clear},
    }};
}
constexpr auto pic16f88 = pic16f8x(wrt_88, ccpmx_88);
constexpr auto pic16f818 = pic16f8x(wrt_818, ccpmx_818);
constexpr auto pic16f819 = pic16f8x(wrt_819, ccpmx_818);
constexpr ConfigField pic16f88_2[] = {{"FCMEN", 0x0001, set}, {"IESO", 0x0002, set}};

// The low bits are shifted against the older layouts, so a mask must not be carried over: 0x0040
// is CP here but BOREN in pic16f627, and 0x0080 is CPD here but LVP there.
constexpr ConfigField pic16f887[] = {
    {"FOSC", 0x0007, listed, fosc_88x}, {"WDTE", 0x0008, set},  {"PWRTE", 0x0010, clear},
    {"MCLRE", 0x0020, set},             {"CP", 0x0040, clear},  {"CPD", 0x0080, clear},
    {"BOREN", 0x0300, listed, boren_88x}, {"IESO", 0x0400, set}, {"FCMEN", 0x0800, set},
    {"LVP", 0x1000, set},               {"DEBUG", 0x2000, clear},
};
constexpr ConfigField pic16f887_2[] = {{"BOR4V", 0x0100, listed, bor4v_88x}, {"WRT", 0x0600, listed, wrt_887}};
// Differs from pic16f887_2 just in WRT's list, which lacks the 256 entry.
constexpr ConfigField pic16f882_2[] = {{"BOR4V", 0x0100, listed, bor4v_88x}, {"WRT", 0x0600, listed, wrt_882}};

// WRT is the single bit 9 here, ON when set; the A parts have a two-bit WRT in bits 10:9.
constexpr ConfigField pic16f877[] = {
    {"FOSC", 0x0003, listed, fosc_4}, {"WDTE", 0x0004, set},  {"PWRTE", 0x0008, clear},
    {"CP", 0x3030, listed, cp_877},   {"BOREN", 0x0040, set}, {"LVP", 0x0080, set},
    {"CPD", 0x0100, clear},           {"WRT", 0x0200, set},   {"DEBUG", 0x0800, clear},
};
// As pic16f877 but for CP's list.
constexpr ConfigField pic16f870[] = {
    {"FOSC", 0x0003, listed, fosc_4}, {"WDTE", 0x0004, set},  {"PWRTE", 0x0008, clear},
    {"CP", 0x3030, listed, cp_870},   {"BOREN", 0x0040, set}, {"LVP", 0x0080, set},
    {"CPD", 0x0100, clear},           {"WRT", 0x0200, set},   {"DEBUG", 0x0800, clear},
};

constexpr std::uint16_t config1 = 0x2007;
constexpr std::uint16_t config2 = 0x2008;

// In each of these words the mask is the sum of its fields' masks, and no two fields share a bit;
// here 0x0003 + 0x0004 + 0x0008 + 0x0010 = 0x001F. A change to a field's mask needs the same
// change here. add_setting relies on the separation: it takes a shared bit for a field given
// twice.
constexpr ConfigWordFields either_84_word{"CONFIG1", config1, 0x001F, either_84};
constexpr ConfigWordFields pic16c84_word{"CONFIG1", config1, 0x001F, pic16c84};
constexpr ConfigWordFields pic16f84_word{"CONFIG1", config1, 0x3FFF, pic16f84};
constexpr ConfigWordFields pic16f627_word{"CONFIG1", config1, 0x3DFF, pic16f627};
constexpr ConfigWordFields pic16f627a_word{"CONFIG1", config1, 0x21FF, pic16f627a};
// Bits 13:12 stay out of the mask, as they do out of the fields.
constexpr ConfigWordFields pic12f675_word{"CONFIG1", config1, 0x01FF, pic12f675};
constexpr ConfigWordFields pic16f877a_word{"CONFIG1", config1, 0x2FCF, pic16f877a};
constexpr ConfigWordFields pic16f88_word{"CONFIG1", config1, 0x3FFF, pic16f88};
constexpr ConfigWordFields pic16f88_word2{"CONFIG2", config2, 0x0003, pic16f88_2};
constexpr ConfigWordFields pic16f818_word{"CONFIG1", config1, 0x3FFF, pic16f818};
constexpr ConfigWordFields pic16f819_word{"CONFIG1", config1, 0x3FFF, pic16f819};
constexpr ConfigWordFields pic16f887_word{"CONFIG1", config1, 0x3FFF, pic16f887};
constexpr ConfigWordFields pic16f887_word2{"CONFIG2", config2, 0x0700, pic16f887_2};
constexpr ConfigWordFields pic16f882_word2{"CONFIG2", config2, 0x0700, pic16f882_2};
constexpr ConfigWordFields pic16f877_word{"CONFIG1", config1, 0x3BFF, pic16f877};
constexpr ConfigWordFields pic16f870_word{"CONFIG1", config1, 0x3BFF, pic16f870};

struct PartWords {
    // Compared with strcmp, so it must be spelled as in the chip table, lower case included.
    const char* part;  // the row's name
    const ConfigWordFields* config1;
    const ConfigWordFields* config2;  // nullptr: the part has one word
};

// A part gets names for its fields only through an entry here; without one config_fields gives
// nullptr and the word has to be given as a number. The first match wins, so a name should stand
// once.
constexpr PartWords part_words[] = {
    {"16x84", &either_84_word, nullptr},     {"16x64", &either_84_word, nullptr},
    {"16c84", &pic16c84_word, nullptr},      {"16f83", &pic16f84_word, nullptr},
    {"16f84", &pic16f84_word, nullptr},      {"16f84a", &pic16f84_word, nullptr},
    {"16f627", &pic16f627_word, nullptr},    {"16f628", &pic16f627_word, nullptr},
    {"16f627a", &pic16f627a_word, nullptr},  {"16f628a", &pic16f627a_word, nullptr},
    {"16f648a", &pic16f627a_word, nullptr},  {"12f629", &pic12f675_word, nullptr},
    {"12f675", &pic12f675_word, nullptr},    {"16f630", &pic12f675_word, nullptr},
    {"16f676", &pic12f675_word, nullptr},    {"16f873a", &pic16f877a_word, nullptr},
    {"16f874a", &pic16f877a_word, nullptr},  {"16f876a", &pic16f877a_word, nullptr},
    {"16f877a", &pic16f877a_word, nullptr},  {"16f87", &pic16f88_word, &pic16f88_word2},
    {"16f88", &pic16f88_word, &pic16f88_word2}, {"16f818", &pic16f818_word, nullptr},
    {"16f819", &pic16f819_word, nullptr},    {"16f882", &pic16f887_word, &pic16f882_word2},
    {"16f883", &pic16f887_word, &pic16f887_word2}, {"16f884", &pic16f887_word, &pic16f887_word2},
    {"16f886", &pic16f887_word, &pic16f887_word2}, {"16f887", &pic16f887_word, &pic16f887_word2},
    {"16f870", &pic16f870_word, nullptr},    {"16f871", &pic16f870_word, nullptr},
    {"16f872", &pic16f870_word, nullptr},    {"16f873", &pic16f877_word, nullptr},
    {"16f874", &pic16f877_word, nullptr},    {"16f876", &pic16f877_word, nullptr},
    {"16f877", &pic16f877_word, nullptr},
};

}  // namespace

const ConfigWordFields* config_fields(const chip_info& row, int word)
{
    // The null test must come before the loop, since strcmp needs a string on both sides.
    if (row.type != chip_pic || row.name == nullptr)
        return nullptr;
    // A known part asked for a word other than 1 or 2 gives nullptr, and so does word 2 of a part
    // with one word. The caller cannot tell these from a part without tables by the result alone.
    for (const PartWords& p : part_words)
        if (std::strcmp(p.part, row.name) == 0)
            return word == 1 ? p.config1 : word == 2 ? p.config2 : nullptr;
    return nullptr;
}

std::vector<ConfigValue> field_values(const ConfigField& field)
{
    // The bits are in place in the word, not shifted down: PWRTE with mask 0x0008 and on_clear
    // gives ON = 0 and OFF = 0x0008.
    switch (field.kind) {
    case FieldValues::on_set: return {{"ON", field.mask}, {"OFF", 0}};
    case FieldValues::on_clear: return {{"ON", 0}, {"OFF", field.mask}};
    case FieldValues::listed: break;
    }
    // The iterators are no ConfigValues, so the braces pick the vector's range constructor and
    // copy the list, in table order.
    return {field.listed.begin(), field.listed.end()};
}

std::vector<const char*> parts_with_config_fields()
{
    std::vector<const char*> names;
    // Gives the names in table order, as pointers to string literals that outlive the vector.
    for (const PartWords& p : part_words)
        names.push_back(p.part);
    return names;
}
