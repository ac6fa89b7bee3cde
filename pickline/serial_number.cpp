/*
 * Turns a serial number into the cells that carry it on a chip. A number is first encoded as bytes
 * or ID words, then checked against the chip's memory, then given consecutive addresses from the
 * first cell. The settings check and the per-chip path share these steps, so a start that passes
 * the first is encoded the same way by the second. A separate check compares the finished cells
 * with the job's image. No state is kept between calls.
 */
#include "pickline/serial_number.h"

#include <cstdio>

#include "eeprom/intel_hex.h"
#include "host/number_text.h"

namespace {

// The low 8 bits are zero, so a byte can be OR-ed in: 0x12 gives 0x3412.
constexpr std::uint16_t retlw = 0x3400;

// Widths count bytes for binary and digits for bcd and ascii. The upper limits match a 64-bit
// number: 8 bytes, or the 20 decimal digits of its largest value; 16 BCD digits also fill 8 bytes.
struct Widths {
    int fallback;  // without serial_digits
    int most;
};

// retlw and eeprom: the widths serial_digits may take, per format.
Widths widths(SerialFormat format)
{
    switch (format) {
    case SerialFormat::binary: return {4, 8};
    case SerialFormat::bcd: return {8, 16};
    // A fallback of 0 means no fixed width: the text is as long as the number.
    case SerialFormat::ascii: return {0, 20};
    }
    return {4, 8};
}

// Pads but does not cut: 42 at width 4 gives "0042", while 12345 stays five characters, which is
// how callers notice that a number does not fit.
std::string decimal_digits(std::uint64_t number, int width)
{
    std::string text = std::to_string(number);
    if (static_cast<int>(text.size()) < width)
        text.insert(0, static_cast<std::size_t>(width) - text.size(), '0');
    return text;
}

// The number as bytes, most significant first; nothing when it does not fit.
std::optional<std::vector<std::uint8_t>> number_bytes(SerialFormat format, int width, std::uint64_t number)
{
    std::vector<std::uint8_t> bytes;
    if (format == SerialFormat::ascii) {
        std::string text = decimal_digits(number, width);
        if (width != 0 && static_cast<int>(text.size()) > width)
            return std::nullopt;
        return std::vector<std::uint8_t>(text.begin(), text.end());
    }
    if (format == SerialFormat::bcd) {
        // An odd width is padded to the next even one so digits pair up, and the added leading
        // digit must stay 0. At width 5, 12345 becomes "012345" and bytes 0x01 0x23 0x45, while
        // 123456 is refused.
        std::string text = decimal_digits(number, width + width % 2);
        if (static_cast<int>(text.size()) > width + width % 2 || (width % 2 != 0 && text[0] != '0'))
            return std::nullopt;
        for (std::size_t i = 0; i < text.size(); i += 2)
            bytes.push_back(static_cast<std::uint8_t>((text[i] - '0') << 4 | (text[i + 1] - '0')));
        return bytes;
    }
    // At width 8 any number fits, and the test must be skipped because shifting a 64-bit value by
    // 64 is undefined.
    if (width < 8 && number >> (8 * width) != 0)
        return std::nullopt;
    for (int i = width - 1; i >= 0; --i)
        bytes.push_back(static_cast<std::uint8_t>(number >> (8 * i)));
    return bytes;
}

// The ID words' values; nothing when the number does not fit.
std::optional<std::vector<std::uint16_t>> id_words(SerialFormat format, std::uint64_t number)
{
    std::vector<std::uint16_t> words;
    if (format == SerialFormat::binary) {
        if (number >> 28 != 0)
            return std::nullopt;
        // Seven bits a word, highest group first: 300 is 2 * 128 + 44, so the words are 0, 0, 2
        // and 0x2C.
        for (int i = 3; i >= 0; --i)
            words.push_back(static_cast<std::uint16_t>((number >> (7 * i)) & 0x7F));
        return words;
    }
    // Eight BCD digits and four characters both come to four bytes, one for each ID word.
    std::optional<std::vector<std::uint8_t>> bytes = number_bytes(format, format == SerialFormat::bcd ? 8 : 4, number);
    if (!bytes)
        return std::nullopt;
    return std::vector<std::uint16_t>(bytes->begin(), bytes->end());
}

// The limit as it reads in a message after "does not fit". For the ID words it is a fixed size;
// elsewhere it is named by the setting, and does_not_fit adds the width in use.
const char* largest_text(const SerialSettings& s)
{
    if (s.place == SerialPlace::ids)
        switch (s.format) {
        case SerialFormat::binary: return "the ID words' 28 bits (at most 268435455)";
        case SerialFormat::bcd: return "the ID words' 8 BCD digits";
        case SerialFormat::ascii: return "the ID words' 4 characters";
        }
    switch (s.format) {
    case SerialFormat::binary: return "serial_digits bytes";
    case SerialFormat::bcd: return "serial_digits BCD digits";
    case SerialFormat::ascii: return "serial_digits characters";
    }
    return "";
}

host::Failure does_not_fit(const SerialSettings& s, std::uint64_t number)
{
    return host::Failure{2, "the serial number " + std::to_string(number) + " does not fit " + largest_text(s) +
                                (s.digits ? " (" + std::to_string(*s.digits) + ")" : "") +
                                "; give a wider serial_digits, another serial_format, or a lower serial_start"};
}

// The job's settings with the default width filled in.
SerialSettings with_width(SerialSettings s)
{
    // ID words keep `digits` empty because their width is fixed, and so does ascii without a
    // width, which encoded then passes on as 0.
    if (!s.digits && s.place != SerialPlace::ids && widths(s.format).fallback != 0)
        s.digits = widths(s.format).fallback;
    return s;
}

// Accepts both ways of giving a data EEPROM address: with the data at 0x2100, 0x2105 and 5 both
// give 5.
std::uint32_t data_offset(const SerialSettings& s, const chip_info& chip)
{
    return s.address >= chip.pic.data_address ? s.address - chip.pic.data_address : s.address;
}

// Returns the fault as text, or an empty string when the cells fit. `count` must be at least 1,
// which encoded ensures by giving at least one value for a width that passed the settings check.
std::string past_the_memory(const SerialSettings& s, const chip_info& chip, std::size_t count)
{
    // Worked out in 64 bits so that an address near the top of 32 bits cannot wrap round to a
    // small one. Four bytes from offset 62 end at 65, past a 64-byte EEPROM.
    const std::uint64_t last =
        std::uint64_t{s.place == SerialPlace::eeprom ? data_offset(s, chip) : s.address} + count - 1;
    if (s.place == SerialPlace::retlw && last >= chip.prog_size)
        return "the serial number's " + std::to_string(count) + " retlw words from " + host::hex_text(s.address) +
               " reach past the " + part_name(chip) + "'s program memory, which ends at " +
               host::hex_text(chip.prog_size - 1u);
    // An address of 0 means the chip has no calibration word to protect. Otherwise the whole run
    // is tested, not just its ends, as the word may lie inside it.
    if (s.place == SerialPlace::retlw && chip.pic.osccal_address != 0 && s.address <= chip.pic.osccal_address &&
        chip.pic.osccal_address <= last)
        return "the serial number's retlw words from " + host::hex_text(s.address) + " would cover the " +
               part_name(chip) + "'s calibration word at " + host::hex_text(chip.pic.osccal_address);
    if (s.place == SerialPlace::eeprom && last >= chip.eeprom_size)
        return "the serial number's " + std::to_string(count) + " bytes from data EEPROM byte " +
               std::to_string(data_offset(s, chip)) + " reach past the " + part_name(chip) + "'s " +
               std::to_string(chip.eeprom_size) + " bytes";
    return "";
}

// The values the number's cells take, in order; nothing when it does not fit.
std::optional<std::vector<std::uint16_t>> encoded(const SerialSettings& s, std::uint64_t number)
{
    if (s.place == SerialPlace::ids)
        return id_words(s.format, number);
    // A missing width becomes 0, which number_bytes takes as "as many characters as needed" for
    // ascii.
    std::optional<std::vector<std::uint8_t>> bytes = number_bytes(s.format, s.digits.value_or(0), number);
    if (!bytes)
        return std::nullopt;
    std::vector<std::uint16_t> values;
    for (std::uint8_t byte : *bytes)
        values.push_back(static_cast<std::uint16_t>(s.place == SerialPlace::retlw ? retlw | byte : byte));
    return values;
}

std::uint32_t first_address(const SerialSettings& s, const chip_info& chip)
{
    switch (s.place) {
    case SerialPlace::ids: return chip.pic.id_address;
    case SerialPlace::eeprom: return chip.pic.data_address + data_offset(s, chip);
    default: return s.address;
    }
}

}  // namespace

std::optional<SerialFault> serial_settings_fault(const SerialSettings& job, const chip_info& chip)
{
    if (job.place == SerialPlace::none)
        return std::nullopt;
    // Checked ahead of the width range, which does not apply to ID words.
    if (job.place == SerialPlace::ids && job.digits)
        return SerialFault{"serial_digits",
                           std::string("serial = ids takes no serial_digits: the four ID words hold ") +
                               largest_text(job)};
    Widths w = widths(job.format);
    if (job.digits && (*job.digits < 1 || *job.digits > w.most))
        return SerialFault{"serial_digits", "serial_digits = " + std::to_string(*job.digits) +
                                                ": this serial_format takes 1 to " + std::to_string(w.most)};
    // The width has passed its range check by now, which number_bytes relies on for its shifts and
    // padding. The starting number is then encoded as a trial.
    const SerialSettings s = with_width(job);
    std::optional<std::vector<std::uint16_t>> values = encoded(s, s.start);
    if (!values)
        return SerialFault{"serial_start", does_not_fit(s, s.start).message};
    if (std::string fault = past_the_memory(s, chip, values->size()); !fault.empty())
        return SerialFault{"serial", fault};
    return std::nullopt;
}

host::Result<std::vector<SerialCell>> serial_cells(const SerialSettings& job, const chip_info& chip,
                                                   std::uint64_t number)
{
    const SerialSettings s = with_width(job);
    std::vector<SerialCell> cells;
    if (s.place == SerialPlace::none)
        return cells;
    std::optional<std::vector<std::uint16_t>> values = encoded(s, number);
    if (!values)
        return does_not_fit(s, number);
    // Checked again for each number, because ascii without a width grows: 999 takes three cells
    // and 1000 takes four, which may no longer fit.
    if (std::string fault = past_the_memory(s, chip, values->size()); !fault.empty())
        return host::Failure{2, fault};
    const std::uint32_t base = first_address(s, chip);
    for (std::size_t i = 0; i < values->size(); ++i)
        cells.push_back({base + static_cast<std::uint32_t>(i), (*values)[i]});
    return cells;
}

host::Result<std::string> serial_clash_note(const std::vector<SerialCell>& cells, const JobImage& image,
                                            const chip_info& chip)
{
    std::string replaced;
    for (const SerialCell& cell : cells) {
        // A cell the image does not name is free, whatever its place.
        auto held = image.cells.find(cell.address);
        if (held == image.cells.end())
            continue;
        const std::uint16_t value = held->second.value;
        // The ID words are told apart first, since by address alone they would otherwise be
        // treated as program words and refused when not erased.
        const bool id = cell.address >= chip.pic.id_address && cell.address < chip.pic.id_address + 4u;
        if (id) {
            if (!replaced.empty())
                replaced += ' ';
            replaced += host::hex_text(value);
            continue;
        }
        const bool data = cell.address >= chip.pic.data_address;
        // An image may name a cell and still leave it free by giving its erased value.
        if (value == (data ? 0xFF : 0x3FFF))
            continue;
        std::string what = data ? "data EEPROM byte " + std::to_string(cell.address - chip.pic.data_address) + " (" +
                                      host::hex_text(cell.address) + ")"
                                : "program word " + host::hex_text(cell.address);
        // Stops at the first clash, so ID words gathered so far are not reported.
        return input_refused(image.name, held->second.line,
                             what + " holds " + (data ? host::hex_text(value, 2) : host::hex_text(value)) +
                                 ", but the serial number goes there; leave it erased in the image (" +
                                 (data ? "0xFF" : "0x3FFF") + ") or move serial to free cells");
    }
    if (replaced.empty())
        return std::string();
    return image.name + ": the image's ID words (" + replaced + ") are replaced by each chip's serial number";
}
