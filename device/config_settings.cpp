/*
 * Turns NAME=VALUE settings into a mask and bits for one configuration word, and a word back into
 * names. resolve_settings fetches the part's fields and passes each setting to add_setting, which
 * adds it to the overlay or ends the run with a message that lists what the part offers. Nothing
 * here touches the chip: the results are an overlay, text or a Failure.
 */
#include "device/config_settings.h"

#include <cctype>
#include <cstdio>
#include <optional>

namespace {

bool same_name(const std::string& typed, const char* name)
{
    // The cast keeps toupper's argument in range where char is signed; a negative value would be
    // undefined.
    std::size_t i = 0;
    for (; name[i] && i < typed.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(typed[i])) != std::toupper(static_cast<unsigned char>(name[i])))
            return false;
    // Both must have ended together, so that WDT does not pass for WDTE.
    return name[i] == 0 && i == typed.size();
}

const ConfigField* field_named(const ConfigWordFields& word, const std::string& name)
{
    for (const ConfigField& f : word.fields)
        if (same_name(name, f.name))
            return &f;
    return nullptr;
}

std::optional<ConfigValue> value_named(const ConfigField& field, const std::string& name)
{
    for (const ConfigValue& v : field_values(field))
        if (same_name(name, v.name))
            return v;
    return std::nullopt;
}

std::string hex4(unsigned v)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%04X", v);
    return text;
}

std::string field_line(const ConfigField& f)
{
    if (f.refusal)
        return std::string("  ") + f.name + ": " + f.refusal + "\n";
    std::string line = std::string("  ") + f.name + "=";
    // Empty before the first value, a bar afterwards, which gives "  WDTE=ON|OFF".
    const char* bar = "";
    for (const ConfigValue& v : field_values(f)) {
        line += bar;
        line += v.name;
        bar = "|";
    }
    return line + "\n";
}

// The refusal of a setting: what is wrong, then what the part has.
host::Failure refused(const chip_info& row, const std::string& fault)
{
    return host::Failure{1, "-c: " + fault + ": nothing was written; the " + part_name(row) +
                                " has these fields and values (in any case):\n" + list_fields(row)};
}

// A field of the part's other word: said so, with the prefix that reaches it.
std::string other_word_hint(const chip_info& row, int word, const std::string& field)
{
    // With two words the other one is 3 - word; the hint stays empty when the part lacks it or the
    // field is not there either.
    const ConfigWordFields* other = config_fields(row, word == 1 ? 2 : 1);
    if (!other || !field_named(*other, field))
        return "";
    return " (" + field + " is in " + other->name + ": -c " + other->name + ":" + field + "=...)";
}

host::Status add_setting(const chip_info& row, const ConfigWordFields& fields, int word, const FieldSetting& s,
                         ConfigOverlay& overlay)
{
    const std::string where = part_name(row) + "'s " + fields.name;
    const ConfigField* f = field_named(fields, s.field);
    if (!f)
        return refused(row, "the " + where + " has no field " + s.field + other_word_hint(row, word, s.field));
    if (f->refusal)
        return refused(row, std::string(f->name) + ": " + f->refusal);
    // Fields of a word share no bits, so an overlap means the same field again, even with the same
    // value. This comes before the value is looked up.
    if (overlay.mask & f->mask)
        return refused(row, std::string(f->name) + " is given twice");
    std::optional<ConfigValue> v = value_named(*f, s.value);
    if (!v)
        return refused(row, std::string("the ") + part_name(row) + "'s " + f->name + " has no value " + s.value);
    // The mask records that a field was given, which the bits alone cannot show for a value of 0.
    // From an empty overlay, FOSC=HS,WDTE=OFF on a 16F84 gives mask 0x0007 and bits 0x0002.
    overlay.mask = static_cast<std::uint16_t>(overlay.mask | f->mask);
    overlay.bits = static_cast<std::uint16_t>(overlay.bits | v->bits);
    return {};
}

}  // namespace

host::Result<ConfigOverlay> resolve_settings(const chip_info& row, int word, const std::vector<FieldSetting>& settings)
{
    const ConfigWordFields* fields = config_fields(row, word);
    if (!fields && word == 2)
        return host::Failure{1, "-c CONFIG2: the " + part_name(row) +
                                    " has one configuration word (CONFIG1 at 0x2007), no CONFIG2: nothing was "
                                    "written; CONFIG2 is on the 16F87/88 and the 16F882-887"};
    if (!fields)
        return host::Failure{1, "-c: the " + part_name(row) +
                                    "'s configuration fields have no names here: nothing was written; give the word "
                                    "as a number (the data sheet lays out its bits)"};
    ConfigOverlay overlay;
    // The first setting refused ends the loop, and the overlay built so far is dropped with it.
    for (const FieldSetting& s : settings)
        if (host::Status added = add_setting(row, *fields, word, s, overlay); !added)
            return added.error();
    return overlay;
}

// For a 16F84, 0x3FF2 gives "FOSC=HS WDTE=OFF PWRTE=ON CP=OFF". Bits outside the fields are not
// shown.
std::string describe_fields(const ConfigWordFields& word, std::uint16_t value)
{
    std::string text;
    for (const ConfigField& f : word.fields) {
        const std::uint16_t bits = value & f.mask;
        // The hex form stands unless a value matches all of the field's bits; a field with a
        // refusal keeps it, its meaning being undecided.
        std::string shown = hex4(bits);
        if (!f.refusal) {
            for (const ConfigValue& v : field_values(f))
                if (v.bits == bits)
                    shown = v.name;
        }
        if (!text.empty())
            text += ' ';
        text += f.name;
        text += '=';
        text += shown;
    }
    return text;
}

std::string list_fields(const chip_info& row)
{
    std::string text;
    for (int word = 1; word <= 2; ++word) {
        const ConfigWordFields* fields = config_fields(row, word);
        if (!fields)
            continue;
        // Headings appear only when there are two words to tell apart.
        if (config_fields(row, 2))
            text += std::string(" ") + fields->name + (word == 1 ? " (-c NAME=VALUE,...):\n" : " (-c CONFIG2:NAME=VALUE,...):\n");
        for (const ConfigField& f : fields->fields)
            text += field_line(f);
    }
    // The last newline goes, so the caller decides how the text ends; back() needs the test for
    // empty, which a row without tables gives.
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}
