#include "pins/lp_cfg.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pins/gpio_pins.h"
#include "pins/nearest_name.h"
#include "pins/pin_keywords.h"
#include "pins/pin_names.h"
#include "pins/pin_number.h"
#include "pins/pin_text.h"
#include "pins/port_pin_list.h"
#include "pins/shared_pins.h"

const lp_name config_names[config_name_count + 1] = {
    {"base", kind_number, &Wiring::base},
    {"loop", kind_number, &Wiring::loopcnt},
    {"no_power_C4C8", kind_number, &Wiring::no_power_C4C8},
    {"uniprogIV", kind_variant + serial_board, &Wiring::progtype},
    {"br875", kind_variant + serial_board_no_eeprom_power, &Wiring::progtype},
    {"br870", kind_variant + serial_board, &Wiring::progtype},
    {"power", kind_pin, &Wiring::power},
    {"mclr", kind_pin, &Wiring::mclr},
    {"clock", kind_pin, &Wiring::clock},
    {"data", kind_pin, &Wiring::data},
    {"clock_f", kind_pin, &Wiring::clock_f},
    {"data_f", kind_pin, &Wiring::data_f},
    {"rb6", kind_pin_alias, &Wiring::clock},
    {"rb7", kind_pin_alias, &Wiring::data},
    {"rb6_f", kind_pin_alias, &Wiring::clock_f},
    {"rb7_f", kind_pin_alias, &Wiring::data_f},
    {"port", kind_text, nullptr, &Wiring::port},
    {"sense_us", kind_number, &Wiring::sense_us},
    {"i2cdelay", kind_number, &Wiring::i2cdelay},
    {"power_off_ms", kind_number, &Wiring::power_off_ms},
    {"charge_ms", kind_number, &Wiring::charge_ms},
    {"reset", kind_text, nullptr, &Wiring::reset},
    {nullptr, 0, nullptr},
};

namespace {

constexpr int line_buffer = 512;

// A mistake is reported once the whole file is read: the pins an unknown pin
// name is not among are those of the port, which may be named on a later line.
struct Mistake {
    int line;
    std::string what;
    bool list_pins;  // the port's pin names follow
};

// One read of a file: where it is, who set each pin, and its first mistake.
struct Reading {
    Reading(const char* file, Wiring& w) : filename(file), wiring(w) {}
    const char* filename;
    Wiring& wiring;
    int line = 0;
    std::string word;  // the keyword of the line, as written
    PinOrigins origins;
    std::optional<Mistake> mistake;

    void refuse(std::string what, bool list_pins = false)
    {
        if (!mistake)
            mistake = Mistake{line, std::move(what), list_pins};
    }
};

// The pin a pin text names; marks the pin's register slot as in use. A name the
// reader does not know is a mistake of the line.
int parseBit(const char* text, Reading& reading)
{
    if (*text == '\0')
        return -1;
    PinText read = read_pin_text(text);
    if (read.bad) {
        reading.refuse("unknown pin \"" + unknown_pin_word(text, read.bad) + "\" for " + reading.word, true);
        return -1;
    }
    if (read.line >= 0) {
        int bit = gpio_bit(reading.wiring, read.line);
        if (bit < 0) {
            reading.refuse(reading.word + " = gpio" + std::to_string(read.line) +
                           " is one gpio line too many: lp_cfg's pins name " + std::to_string(gpio_line_bits) +
                           " lines at most");
            return -1;
        }
        read.pin |= bit;
    } else if (read.pin >= 0 && slot_of(read.pin) == bit_bang_slot)
        reading.wiring.bit_bang_named = true;
    int slot_pin = read.pin < 0 ? 0 : read.pin;
    reading.wiring.ports_in_use |= static_cast<std::int16_t>(1 << slot_of(slot_pin));
    return read.pin;
}

// Sets a pin, noting the line and word that set it.
void set_pin(std::int16_t Wiring::*pin, int value, Reading& reading)
{
    reading.wiring.*pin = static_cast<std::int16_t>(value);
    for (std::size_t i = 0; i < std::size(pin_keywords); ++i)
        if (pin_keywords[i].pin == pin)
            reading.origins[i] = {reading.line, reading.word};
}

// The serial-port boards: supply and MCLR share TxD, no clock read-back.
void set_variant_pins(int variant, Reading& reading)
{
    set_pin(&Wiring::power, parseBit("TxD", reading), reading);
    set_pin(&Wiring::mclr, parseBit("TxD", reading), reading);
    set_pin(&Wiring::data, parseBit("DTR", reading), reading);
    set_pin(&Wiring::data_f, parseBit("CTS", reading), reading);
    set_pin(&Wiring::clock, parseBit("RTS", reading), reading);
    set_pin(&Wiring::clock_f, -1, reading);
    reading.wiring.no_power_C4C8 = variant == serial_board_no_eeprom_power ? 1 : 0;
}

std::string trimmed(const char* value)
{
    std::string text(value);
    std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return "";
    std::size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

const lp_name* find_keyword(const std::string& key, int namec, const lp_name namev[])
{
    for (int i = 0; i < namec && namev[i].name; ++i)
        if (key == namev[i].name)
            return &namev[i];
    return nullptr;
}

// The nearest keyword to a mistyped one, or every keyword when none is near.
std::string unknown_key(const std::string& key, int namec, const lp_name namev[])
{
    std::vector<const char*> names;
    for (int i = 0; i < namec && namev[i].name; ++i)
        names.push_back(namev[i].name);
    if (const char* near = nearest_name(key, names))
        return "unknown key \"" + key + "\" (did you mean \"" + near + "\"?)";
    std::string all;
    for (const char* name : names)
        all += (all.empty() ? "" : ", ") + std::string(name);
    return "unknown key \"" + key + "\" (keys: " + all + ")";
}

// Numbers are kept in 16 bits: one that does not fit would be taken as another
// (base = 0x10378 as 0x378) without a word.
bool fits_16_bits(const char* value)
{
    errno = 0;
    long long v = std::strtoll(value, nullptr, 0);
    return errno != ERANGE && v >= INT16_MIN && v <= UINT16_MAX;
}

void apply(const lp_name& row, const char* value, Reading& reading)
{
    if (row.lptype == kind_number) {
        if (!fits_16_bits(value))
            reading.refuse(std::string(row.name) + " = " + trimmed(value) +
                           " does not fit: lp_cfg's numbers have 16 bits (-32768 to 65535)");
        reading.wiring.*row.value = static_cast<std::int16_t>(std::strtoul(value, nullptr, 0) & 0xFFFF);
        const bool a_time = row.value == &Wiring::power_off_ms || row.value == &Wiring::charge_ms;
        if (a_time && reading.wiring.*row.value < 0)
            reading.refuse(std::string(row.name) + " = " + trimmed(value) + ": a time in milliseconds, 0 to 32767");
    } else if (row.lptype & kind_variant) {
        int variant = row.lptype & ~kind_variant;
        reading.wiring.*row.value = static_cast<std::int16_t>(variant);
        if (variant == serial_board || variant == serial_board_no_eeprom_power)
            set_variant_pins(variant, reading);
    } else if (row.lptype == kind_text) {
        reading.wiring.*row.text = trimmed(value);
        const std::string& reset = reading.wiring.reset;
        if (row.text == &Wiring::reset && reset != "power" && reset != "mclr")
            reading.refuse("reset = " + reset + ": takes power (the supply is cycled) or mclr (MCLR taken to 0 and back)");
    } else {
        set_pin(row.value, parseBit(value, reading), reading);
    }
}

// Every keyword but a board variant's sets what its value says. Without one
// (a value left out, or cut off by a "#") it would quietly undo an earlier line
// or leave a setting at 0, so it is refused.
bool takes_a_value(const lp_name& row) { return !(row.lptype & kind_variant); }

// A line ending in CR LF (a file edited elsewhere) parses like one ending in LF.
void drop_carriage_return(char* line)
{
    std::size_t len = std::strlen(line);
    if (len >= 2 && line[len - 2] == '\r' && line[len - 1] == '\n')
        std::memmove(line + len - 2, "\n", 2);
    else if (len >= 1 && line[len - 1] == '\r')
        line[len - 1] = '\0';
}

void parse_line(char* line, int namec, const lp_name namev[], Reading& reading)
{
    drop_carriage_return(line);
    char* p = line;
    while (std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    if (char* hash = std::strchr(p, '#'))
        *hash = '\0';
    if (*p == '\0')
        return;

    const char* key = p;
    while (*p && !std::isspace(static_cast<unsigned char>(*p)) && *p != '=' && *p != ':')
        ++p;
    reading.word.assign(key, static_cast<std::size_t>(p - key));
    while (std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    if (*p == '=' || *p == ':')
        ++p;

    const lp_name* row = find_keyword(reading.word, namec, namev);
    if (!row)
        reading.refuse(unknown_key(reading.word, namec, namev));
    else if (takes_a_value(*row) && trimmed(p).empty())
        reading.refuse(reading.word + " has no value: write one after \"" + reading.word + " =\", or delete the line");
    else
        apply(*row, p, reading);
}

void dump_value(const Wiring& w, const lp_name& row)
{
    if (row.lptype == kind_number) {
        std::fprintf(stderr, "0x%03x\n", static_cast<std::uint16_t>(w.*row.value));
    } else if (row.lptype & kind_variant) {
        bool chosen = w.*row.value == (row.lptype & ~kind_variant);
        std::fprintf(stderr, "%s\n", chosen ? "selected" : "not selected");
    } else if (row.lptype == kind_text) {
        std::fprintf(stderr, "%s\n", (w.*row.text).empty() ? "undefined" : (w.*row.text).c_str());
    } else if (w.*row.value == -1) {
        std::fprintf(stderr, "undefined\n");
    } else {
        int pin = w.*row.value;
        const char* inverted = (pin & pin_inverted) ? " inverted" : "";
        const std::vector<int>& lines = w.gpio_lines;
        if (slot_of(pin) == bit_bang_slot && bit_of(pin) < static_cast<int>(lines.size()))
            std::fprintf(stderr, "gpio%d%s\n", lines[static_cast<std::size_t>(bit_of(pin))], inverted);
        else
            std::fprintf(stderr, "%s bit %d%s\n", typeNames[slot_of(pin)], bit_of(pin), inverted);
    }
}

// The serial port's names that an FT232R's pins share, and the bit-bang pin each
// names on an FTDI port.
struct SharedName {
    int serial_pin;
    int ftdi_pin;
};
constexpr SharedName shared_names[] = {{30, 40}, {33, 42}, {52, 43}, {32, 44}};  // TxD, RTS, CTS, DTR

// Pin names are read before the port is known (the "port" line may come last):
// on an FTDI port, the names it shares with a serial port then take the FTDI
// meaning, and the slots in use are only those of its pins (the chip has no
// register but the bit-bang slot).
void resolve_shared_names(Wiring& w)
{
    if (!ftdi_port_named(w))
        return;
    std::int16_t* pins[] = {&w.power, &w.mclr, &w.clock, &w.data, &w.clock_f, &w.data_f};
    w.ports_in_use = 0;
    for (std::int16_t* pin : pins) {
        for (const SharedName& name : shared_names)
            if (*pin >= 0 && (*pin & ~pin_inverted) == name.serial_pin)
                *pin = static_cast<std::int16_t>((*pin & pin_inverted) | name.ftdi_pin);
        if (*pin >= 0)
            w.ports_in_use |= static_cast<std::int16_t>(1 << slot_of(*pin));
    }
}

// The first mistake, or else a pin two keywords may not share, refuses the file.
host::Status refusal_of(const Reading& reading)
{
    std::string file = reading.filename;
    if (const std::optional<Mistake>& m = reading.mistake) {
        std::string pins =
            m->list_pins ? " (pins: " + pins_the_port_has(reading.wiring.port, reading.wiring.base) + ")" : "";
        return host::Failure{1, file + " line " + std::to_string(m->line) + ": " + m->what + pins};
    }
    if (std::optional<SharedPin> shared = shared_pin(reading.wiring, reading.origins))
        return host::Failure{1, file + " line " + std::to_string(shared->line) + ": " + shared->what};
    return {};
}

}  // namespace

bool ftdi_port_named(const Wiring& w)
{
    return w.port == "ftdi" || w.port.rfind("ftdi:", 0) == 0 || w.port.rfind("ftdi-sim:", 0) == 0;
}

host::Result<int> lpb_cfg_read(const char* filename, Wiring& wiring, int namec, const lp_name namev[])
{
    wiring = {};
    wiring.ports_in_use = 1;
    if (const char* slash = std::strrchr(filename, '/'))
        wiring.folder.assign(filename, slash + 1);
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(filename, "r"), std::fclose);
    if (!f) {
        std::perror(filename);
        return -1;
    }
    Reading reading(filename, wiring);
    char line[line_buffer];
    // A line longer than the buffer is read in parts, each parsed as a line of its
    // own but for the rest of a comment.
    bool line_ended = true, in_comment = false;
    while (std::fgets(line, sizeof line, f.get())) {
        if (line_ended) {
            ++reading.line;
            in_comment = false;
        }
        line_ended = std::strchr(line, '\n') != nullptr;
        bool commented = in_comment || std::strchr(line, '#') != nullptr;
        if (!in_comment)
            parse_line(line, namec, namev, reading);
        in_comment = commented;
    }
    resolve_shared_names(wiring);
    if (host::Status refused = refusal_of(reading); !refused)
        return refused.error();
    return 0;
}

void lpb_dump_names(const Wiring& wiring, int namec, const lp_name namev[])
{
    for (int i = 0; i < namec && namev[i].name; ++i) {
        std::fprintf(stderr, "%s = ", namev[i].name);
        dump_value(wiring, namev[i]);
    }
}
