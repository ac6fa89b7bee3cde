/*
 * Turns a board file and the host's pin setup into one BoardConfig. The configuration starts from
 * the host's wiring, and the lines of the file then change it in order, each through a setter
 * found by its key. Values are checked as they are read, and the first refusal ends the reading
 * with a message that names the line. Whether a setting suits the chip is judged only after the
 * last line, from copies of the lines that gave such settings.
 */
#include "sim/board_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <map>
#include <optional>
#include <string_view>

#include "host/input_file.h"
#include "host/register_slots.h"
#include "host/result.h"
#include "pins/pin_number.h"
#include "pins/pin_text.h"
#include "sim/chip_factory.h"

namespace sim {

// The I2C memories among the chip kinds; a new memory kind has to be added here as well as to
// chip_names.
bool is_eeprom(ChipKind kind)
{
    return kind == ChipKind::c24c08 || kind == ChipKind::c24c16 || kind == ChipKind::c24c65;
}

namespace {

// What a target could send during a run, and more: a larger file is a mistake.
constexpr std::size_t serial_input_limit = host::input_file_limit;
// Upper bound for N in a worn entry "ADDR:N"; it keeps the count small enough for the cast to
// unsigned.
constexpr unsigned long most_lost_writes = 1'000'000;

// The kinds that are not a PIC; the PICs are named by their rows.
const std::pair<std::string_view, ChipKind> chip_names[] = {
    {"24c08", ChipKind::c24c08}, {"24c16", ChipKind::c24c16}, {"24c65", ChipKind::c24c65},
    {"passthrough", ChipKind::passthrough}, {"mm2", ChipKind::mm2},
};

// A PIC takes its name from its variant row, so it is handled before the table, which has no PIC
// entry. A kind found in neither place reads as "none". The result is used in the refusals of
// check_chip_settings.
std::string_view chip_name(const BoardConfig& config)
{
    if (config.chip == ChipKind::pic)
        return pic_variant_info(config.pic).name;
    for (const auto& [name, k] : chip_names)
        if (k == config.chip)
            return name;
    return "none";
}

using host::Failure;
using host::Result;
using host::Status;

// One setting with its comment and outer blanks removed. It owns its strings, so a setter can keep
// a copy after the file's text is gone; the number counts from 1 and serves the messages.
struct Line {
    std::string key;
    std::string value;
    int number;
};

// Serves one file. Setters write straight into config_, so when a key is repeated the later line
// replaces the earlier value.
class Reader {
public:
    Reader(std::string path, const HostSetup& host)
        : path_(std::move(path)),
          folder_(folder_of(path_)),
          gpio_lines_(host.gpio_lines)
    {
        config_.file = path_;
        Wiring& w = config_.wiring;
        w.power = from_host(host.power);
        w.mclr = from_host(host.mclr);
        w.clock = from_host(host.clock);
        w.data = from_host(host.data);
        w.clock_f = from_host(host.clock_f);
        w.data_f = from_host(host.data_f);
        // Only the default: an eeprom_power line in the file replaces it.
        config_.eeprom_power = host.no_power_C4C8 ? EepromPower::always : EepromPower::line;
        // Decided by the host's pins alone. Wiring lines in the board file do not change it, so
        // serial_in gives the same answer wherever it stands in the file.
        config_.serial_port = on_serial_port(host);
    }

    Result<BoardConfig> read()
    {
        std::FILE* f = host::open_input_file(path_.c_str());
        if (!f)
            return Failure{1, "cannot read the board file " + path_ + " named by \"port = sim:...\" in lp_cfg"};
        // Asking for one byte more than the limit tells a file of exactly the limit, which is
        // accepted, from a larger one.
        std::string text = slurp(f, host::input_file_limit + 1);
        bool failed = std::ferror(f);
        // Saved before fclose, which may change errno; the message below needs the error of the
        // read.
        int err = errno;
        std::fclose(f);
        if (failed)
            return Failure{1, "cannot read the board file " + path_ + ": " + std::strerror(err)};
        if (text.size() > host::input_file_limit)
            return Failure{1, "the board file " + path_ + " is larger than " +
                                  std::to_string(host::input_file_limit >> 20) + " MiB: is it a board file?"};
        // Line by line in place: a string stream would bring up the locales,
        // a good part of a run's memory, for a file of a few lines.
        std::string_view rest(text);
        // Blank and comment lines are counted too, so the number in a message matches what an
        // editor shows.
        for (int number = 1; !rest.empty(); ++number) {
            // The last line may lack its newline: find then gives npos, and min turns that into
            // the length of what is left.
            std::size_t end = std::min(rest.find('\n'), rest.size());
            auto line = split(rest.substr(0, end), number);
            // Drops the line and its newline, but never more than is left, which remove_prefix
            // does not allow. For a final "wp=low" without newline, end is 6 and min(7, 6) removes
            // 6, which ends the loop.
            rest.remove_prefix(std::min(end + 1, rest.size()));
            if (!line)
                continue;
            if (Status applied = apply(*line); !applied)
                return applied.error();
        }
        // Must follow the loop, since chip may be the last line of the file and the checks depend
        // on it.
        if (Status fits = check_chip_settings(); !fits)
            return fits.error();
        return config_;
    }

private:
    // Keeps the slash, so that a name can simply be appended: "boards/a.cfg" gives "boards/", and
    // "a.cfg" gives "", which leaves names relative to the working directory.
    static std::string folder_of(const std::string& path)
    {
        std::size_t slash = path.rfind('/');
        return slash == std::string::npos ? "" : path.substr(0, slash + 1);
    }

    // A negative number means the host has no such pin; the wire then stays as a default Wire.
    static Wire from_host(int pin) { return pin < 0 ? Wire{} : Wire{Wire::Kind::pin, pin}; }

    // Pins on the line control, modem control or modem status register.
    static bool on_serial_port(const HostSetup& host)
    {
        // One pin on any of the three registers is enough to count as a serial-port board.
        for (int pin : {host.power, host.mclr, host.clock, host.data, host.clock_f, host.data_f}) {
            int slot = slot_of(pin);
            // The slot of a negative pin is disregarded, as there is no pin behind it.
            if (pin >= 0 && (slot == host::line_control_slot || slot == host::modem_control_slot ||
                             slot == host::modem_status_slot))
                return true;
        }
        return false;
    }

    static std::string trim(std::string_view s)
    {
        // Taking "\r" as a blank lets files with CRLF line ends read like the others.
        std::size_t first = s.find_first_not_of(" \t\r\n");
        if (first == std::string_view::npos)
            return "";
        return std::string(s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1));
    }

    // Gives nothing for a line that is blank or all comment. "clock_f = !busy # sense" becomes key
    // "clock_f" and value "!busy"; a lone "chip" gets an empty value, which its setter then
    // refuses.
    static std::optional<Line> split(std::string_view text, int number)
    {
        std::string_view line(text);
        // Cuts at the first "#" wherever it stands, so a value such as a file name cannot contain
        // one.
        line = line.substr(0, line.find('#'));
        std::string body = trim(line);
        if (body.empty())
            return std::nullopt;
        // The key ends at a blank or at either separator, so "wp=low", "wp: low" and "wp low" read
        // alike.
        std::size_t end = body.find_first_of(" \t=:");
        std::string key = body.substr(0, end);
        std::string_view rest = end == std::string::npos ? "" : std::string_view(body).substr(end);
        std::size_t sep = rest.find_first_not_of(" \t");
        // Takes a single separator and leaves later ones in the value: "worn: 0x10:2" keeps
        // "0x10:2", whose colon worn_cells needs.
        if (sep != std::string_view::npos && (rest[sep] == '=' || rest[sep] == ':'))
            rest = rest.substr(sep + 1);
        return Line{key, trim(rest), number};
    }

    Failure bad(const Line& line, const std::string& what) const
    {
        return {1, "board file " + path_ + " line " + std::to_string(line.number) + ": " + what};
    }

    // `expected` describes what would have been accepted and ends up in parentheses after the
    // value and key.
    Failure bad_value(const Line& line, const std::string& expected) const
    {
        return bad(line, "bad value \"" + line.value + "\" for " + line.key + " (" + expected + ")");
    }

    // An absolute name is left alone. An empty name would yield the folder itself, so file_name
    // and serial_input refuse one before they call this.
    std::string path_in_folder(const std::string& name) const
    {
        return !name.empty() && name[0] == '/' ? name : folder_ + name;
    }

    // A sense input that is stuck or open keeps its place (the lp_cfg's pin):
    // the host still reads that bit.
    Result<Wire> wire(const Line& line, const Wire& now, bool sense) const
    {
        // A line that the host drives has no bit to read back, so an open one keeps no pin.
        int place = sense ? now.pin : -1;
        if (line.value == "none")
            return Wire{Wire::Kind::open, place};
        // "0" and "1" mean a stuck level only on a sense input; for a driven line they go on to
        // read_pin_text like any other text.
        if (sense && line.value == "0")
            return Wire{Wire::Kind::low, place};
        if (sense && line.value == "1")
            return Wire{Wire::Kind::high, place};
        PinText pin = read_pin_text(line.value.c_str());
        if (pin.bad || pin.pin < 0)
            return bad_value(line,
                             sense ? "a pin such as !busy or s6, 0, 1 or none" : "a pin such as d0 or !c1, or none");
        // No gpio line was named, so the pin number is already complete.
        if (pin.line < 0)
            return Wire{Wire::Kind::pin, pin.pin};
        Result<int> bit = gpio_line_bit(line, pin.line);
        if (!bit)
            return bit.error();
        // The gpio line's place in the host's list is merged into the pin number, not its offset.
        return Wire{Wire::Kind::pin, pin.pin | *bit};
    }

    // The board can wire a line only to a GPIO line that the host requests.
    Result<int> gpio_line_bit(const Line& line, int offset) const
    {
        auto at = std::find(gpio_lines_.begin(), gpio_lines_.end(), offset);
        int bit = at == gpio_lines_.end() ? -1 : static_cast<int>(at - gpio_lines_.begin());
        if (bit < 0)
            return bad_value(line, "gpio" + std::to_string(offset) + " is none of the gpio lines lp_cfg names");
        return bit;
    }

    Result<std::vector<std::uint8_t>> serial_input(const Line& line) const
    {
        if (!config_.serial_port)
            return bad(line, "serial_in needs a serial-port board: lp_cfg's pins on TxD, DTR, RTS and CTS");
        if (line.value.empty())
            return bad_value(line, "a file name");
        std::string path = path_in_folder(line.value);
        std::FILE* f = host::open_input_file(path.c_str());
        if (!f)
            return bad(line, "cannot read the serial input " + path + ": " + std::strerror(errno));
        // The file is read now, and the configuration carries its bytes rather than its name,
        // unlike the image settings. The extra byte over the limit serves the size test below, as
        // in read().
        std::string bytes = slurp(f, serial_input_limit + 1);
        bool failed = std::ferror(f);
        int err = errno;
        std::fclose(f);
        if (failed)
            return bad(line, "cannot read the serial input " + path + ": " + std::strerror(err));
        if (bytes.size() > serial_input_limit)
            return bad(line, "the serial input " + path + " is larger than " +
                                 std::to_string(serial_input_limit >> 20) + " MiB");
        return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
    }

    // At most `most` bytes of the file.
    static std::string slurp(std::FILE* f, std::size_t most)
    {
        std::string text;
        char chunk[4096];
        std::size_t n;
        // The size is tested first, so nothing more is read once `most` is reached. The last chunk
        // is kept whole, so the text can run up to 4095 bytes past `most`; callers compare its
        // size with their own limit. A count of 0 means end or error, which callers tell apart
        // with ferror.
        while (text.size() < most && (n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
            text.append(chunk, n);
        return text;
    }

    // Base 0 takes decimal, 0x for hexadecimal and a leading 0 for octal, so "010" is 8. Both ends
    // of the range count as valid, with `most` as the upper one; a caller with a lower bound tests
    // that itself.
    Result<std::uint64_t> whole_number(const Line& line, const char* expected, std::uint64_t most = UINT64_MAX) const
    {
        char* end = nullptr;
        // strtoull sets errno only on failure, so an old ERANGE would otherwise refuse a good
        // number.
        errno = 0;
        unsigned long long v = std::strtoull(line.value.c_str(), &end, 0);
        // An empty value needs its own test, since it would parse as 0 with nothing left over. So
        // does a minus sign: strtoull accepts "-1" and wraps it to the largest value. ERANGE
        // catches overflow even where `most` is the full 64-bit range.
        if (line.value.empty() || *end != '\0' || line.value[0] == '-' || errno == ERANGE || v > most)
            return bad_value(line, expected);
        return std::uint64_t{v};
    }

    // A time of the board, in microseconds: ten seconds is longer than any part's.
    Result<std::uint64_t> microseconds(const Line& line) const
    {
        return whole_number(line, "microseconds, a whole number up to 10000000", 10'000'000);
    }

    // "ADDR[:N],...": PIC cells that lose every write, or their first N.
    Result<std::vector<WornCell>> worn_cells(const Line& line) const
    {
        const char* expected =
            "addresses separated by commas (PIC program, ID or configuration words, or "
            "EEPROM bytes), each with :N when only its first N writes are lost, such as "
            "0x10,0x2007:1";
        std::vector<WornCell> list;
        const char* p = line.value.c_str();
        // For "0x10,0x2007:1" the first pass stores address 0x10 with 0, which means every write
        // is lost, and skips the comma; the second stores 0x2007 with 1.
        while (*p) {
            char* end = nullptr;
            unsigned long address = std::strtoul(p, &end, 0);
            // No digits, or beyond 16 bits. An address too long for strtoul comes back as its
            // largest value, so this test refuses it without a look at errno.
            if (end == p || address > 0xFFFF)
                return bad_value(line, expected);
            WornCell cell{static_cast<std::uint16_t>(address), 0};
            p = end;
            if (*p == ':') {
                const char* count = ++p;
                errno = 0;
                // The count is read in base 10, unlike the address, so "010" means ten here.
                unsigned long lost = std::strtoul(count, &end, 10);
                // ":0" is refused because 0 in a WornCell stands for every write, the opposite of
                // what the line would seem to say.
                if (end == count || lost == 0 || errno == ERANGE || lost > most_lost_writes)
                    return bad_value(line, expected);
                cell.lost_writes = static_cast<unsigned>(lost);
                p = end;
            }
            list.push_back(cell);
            // Blanks and commas separate in any mix, so "0x10 0x11" and a trailing comma are
            // accepted.
            while (*p == ' ' || *p == '\t' || *p == ',')
                ++p;
        }
        // An empty value never enters the loop above, so it is refused here.
        if (list.empty())
            return bad_value(line, expected);
        return list;
    }

    // Only forms the path; whether the file exists is not looked at here.
    Result<std::string> file_name(const Line& line) const
    {
        if (line.value.empty())
            return bad_value(line, "a file name");
        return path_in_folder(line.value);
    }

    // A setting takes the value read, or hands on why there is none.
    template <typename T, typename U>
    static Status set(T& setting, Result<U> read)
    {
        // Leaves the setting untouched when the read failed, so the error passes through with no
        // partial change.
        if (!read)
            return read.error();
        // The cast may narrow a 64-bit number to the field's own type, so the range has to be
        // checked in the call that made `read`.
        setting = static_cast<T>(std::move(*read));
        return {};
    }

    // In the order the refusal of an unknown name lists them: none, the PICs, the rest.
    Status set_chip(const Line& line)
    {
        // Grows as the names are compared, so when none matches it already holds the full list for
        // the message.
        std::string names = "none";
        if (line.value == "none") {
            config_.chip = ChipKind::none;
            return {};
        }
        for (const PicVariantInfo& v : pic_variants) {
            if (line.value == v.name) {
                config_.chip = ChipKind::pic;
                config_.pic = v.variant;
                return {};
            }
            names += std::string(", ") + v.name;
        }
        for (const auto& [name, kind] : chip_names) {
            if (line.value == name) {
                // config_.pic keeps its earlier value here, so it has a meaning only while chip is
                // ChipKind::pic.
                config_.chip = kind;
                return {};
            }
            // Puts " or " before the last name, so the list ends in "passthrough or mm2". The test
            // compares addresses, which works because `name` refers into the table itself and is
            // no copy.
            names += (&name == &chip_names[std::size(chip_names) - 1].first ? " or " : ", ") + std::string(name);
        }
        return bad_value(line, names);
    }
    Status set_revision(const Line& line)
    {
        // Kept because the chip may not be known yet. The limit of 31 is the widest any family
        // takes here; check_chip_settings narrows it to the mask of the chip's family.
        revision_line_ = line;
        return set(config_.revision, whole_number(line, "0 to 31", 31));
    }
    // A RETLW (0x34NN), as the factory leaves it.
    Status set_osccal(const Line& line)
    {
        Result<std::uint64_t> word = whole_number(line, "a RETLW, 0x3400 to 0x34FF", 0x34FF);
        // whole_number has only an upper limit, so the lower one is tested here. A word that
        // failed to parse skips this test, and set hands on its error.
        if (word && *word < 0x3400)
            return bad_value(line, "a RETLW, 0x3400 to 0x34FF");
        // Shared with set_bandgap, as both settings need a chip with factory calibration; the
        // line's own key tells the message which one it was.
        calibration_line_ = line;
        return set(config_.osccal, word);
    }
    Status set_bandgap(const Line& line)
    {
        calibration_line_ = line;
        return set(config_.bandgap, whole_number(line, "0 to 3", 3));
    }
    // A 14-bit word; an erased one is no calibration.
    Status set_calibration_word(const Line& line)
    {
        const char* expected = "a 14-bit word, 0x0000 to 0x3FFE (0x3FFF is an erased word, no calibration)";
        calibration_word_line_ = line;
        return set(config_.calibration, whole_number(line, expected, 0x3FFE));
    }

    // Settings of a part that the chip in the socket may lack; `chip` may come after them.
    Status check_chip_settings() const
    {
        const PicVariantInfo* pic = pic_info(config_);
        const std::string chip(chip_name(config_));
        // Each test asks first whether the setting was given, so defaults are never refused. `pic`
        // may be null and is tested before use.
        if (calibration_line_ && !(pic && has_calibration(*pic)))
            return bad(*calibration_line_, calibration_line_->key + ": the " + chip +
                                               " has no factory calibration (12f629, 12f675, 16f630 and 16f676 "
                                               "have): remove the line or change the chip");
        if (revision_line_ && !(pic && pic->device_id))
            return bad(*revision_line_, "revision: the " + chip +
                                            " has no device ID to carry a revision: remove the line or change the chip");
        // `pic` cannot be null here, because the test above has returned for a revision without a
        // PIC. With a mask of 15, revision 20 passes set_revision and is refused here.
        if (revision_line_ && config_.revision > pic_family_info(pic->family).revision_mask)
            return bad(*revision_line_, "revision: the " + chip + "'s device ID has 4 revision bits: give 0 to 15");
        if (calibration_word_line_ && !(pic && pic_family_info(pic->family).calibration_word))
            return bad(*calibration_word_line_, "calibration: the " + chip +
                                                    " has no calibration word at 0x2009 (16f882, 16f883, 16f884, "
                                                    "16f886 and 16f887 have): remove the line or change the chip");
        if (chip_changes_line_ && config_.chip != ChipKind::pic)
            return bad(*chip_changes_line_, "chip_changes: the board's chip is " + chip +
                                                ", no PIC: only a PIC socket changes chips; set chip to the PIC in "
                                                "the socket at time 0");
        return {};
    }
    Status set_image(const Line& line) { return set(config_.image, file_name(line)); }
    // The images are named as `image` is, beside the board file.
    Status set_chip_changes(const Line& line)
    {
        Result<std::vector<ChipChange>> changes = parse_chip_changes(line.value);
        if (!changes)
            return bad(line, "chip_changes: " + changes.error().message);
        // An empty entry must be skipped, since path_in_folder would turn an empty name into the
        // folder's path.
        for (ChipChange& change : *changes)
            if (!change.empty())
                change.image = path_in_folder(change.image);
        chip_changes_line_ = line;
        config_.chip_changes = std::move(*changes);
        return {};
    }
    Status set_eeprom_image(const Line& line) { return set(config_.eeprom_image, file_name(line)); }
    Status set_trace(const Line& line) { return set(config_.trace, file_name(line)); }
    // Has no limit of its own, so any number that fits 64 bits is accepted.
    Status set_ftdi_silent_after(const Line& line)
    {
        return set(config_.ftdi_silent_after, whole_number(line, "a number of bytes"));
    }
    Status set_serial_in(const Line& line) { return set(config_.serial_in, serial_input(line)); }
    Status set_power(const Line& line) { return set_wire(config_.wiring.power, line, false); }
    Status set_mclr(const Line& line) { return set_wire(config_.wiring.mclr, line, false); }
    Status set_clock(const Line& line) { return set_wire(config_.wiring.clock, line, false); }
    Status set_data(const Line& line) { return set_wire(config_.wiring.data, line, false); }
    Status set_clock_f(const Line& line) { return set_wire(config_.wiring.clock_f, line, true); }
    Status set_data_f(const Line& line) { return set_wire(config_.wiring.data_f, line, true); }
    // The present wire goes in as well as out: wire() reads its pin before set replaces it. So
    // "clock_f = 1" yields a high level that still carries the pin clock_f had, whether from the
    // host or from an earlier line.
    Status set_wire(Wire& setting, const Line& line, bool sense) { return set(setting, wire(line, setting, sense)); }
    Status set_program_time(const Line& line) { return set(config_.program_time_us, microseconds(line)); }
    Status set_write_time(const Line& line) { return set(config_.write_time_us, microseconds(line)); }
    Status set_worn(const Line& line) { return set(config_.worn, worn_cells(line)); }
    Status set_mm2_cell(const Line& line)
    {
        // 0 passes whole_number, so the test below refuses it; each cell needs at least one pulse.
        Result<std::uint64_t> cell = whole_number(line, "clock pulses per cell, 1 to 32767", 32767);
        if (cell && *cell < 1)
            return bad_value(line, "clock pulses per cell, 1 to 32767");
        return set(config_.mm2_cell, cell);
    }
    Status set_data_upper_bits(const Line& line)
    {
        return set(config_.data_upper_bits, whole_number(line, "0 to 63", 63));
    }
    Status set_protect(const Line& line)
    {
        // Compared as text, not as a number, so "01" and "0x1" are refused.
        if (line.value != "0" && line.value != "1")
            return bad_value(line, "0 or 1");
        config_.protect = line.value == "1";
        return {};
    }
    Status set_eeprom_power(const Line& line)
    {
        if (line.value != "line" && line.value != "always")
            return bad_value(line, "line or always");
        config_.eeprom_power = line.value == "line" ? EepromPower::line : EepromPower::always;
        return {};
    }

    // One of a few words, each naming a setting of the chip model.
    template <typename T>
    Status word(T& setting, const Line& line, std::initializer_list<std::pair<std::string_view, T>> words) const
    {
        // Collects the words passed over, so a refusal lists them all, such as "100 or 400" for
        // i2c_khz. The match is exact text.
        std::string expected;
        for (const auto& [name, value] : words) {
            if (line.value == name) {
                setting = value;
                return {};
            }
            expected += (expected.empty() ? "" : " or ") + std::string(name);
        }
        return bad_value(line, expected);
    }
    Status set_i2c_khz(const Line& line)
    {
        return word<I2cSpeed>(config_.i2c_speed, line, {{"100", I2cSpeed::khz100}, {"400", I2cSpeed::khz400}});
    }
    Status set_a2(const Line& line)
    {
        return word<bool>(config_.a2_ignored, line, {{"pin", false}, {"ignored", true}});
    }
    Status set_wp(const Line& line)
    {
        return word<bool>(config_.write_protect, line, {{"low", false}, {"high", true}});
    }
    Status set_cache_window(const Line& line)
    {
        return word<CacheWindow>(config_.cache_window, line,
                                 {{"aligned", CacheWindow::aligned_block}, {"from_start", CacheWindow::from_start}});
    }
    Status set_read_block(const Line& line)
    {
        return word<ReadBlockBits>(
            config_.read_block_bits, line,
            {{"counter", ReadBlockBits::counter}, {"control_byte", ReadBlockBits::control_byte}});
    }
    Status set_security(const Line& line)
    {
        return word<SecuritySelect>(config_.security_select, line,
                                    {{"nack", SecuritySelect::nack}, {"ignored", SecuritySelect::ignore_bit}});
    }
    Status set_erase_data(const Line& line)
    {
        return word<EraseData>(config_.erase_data, line,
                               {{"unprotecting", EraseData::unprotecting}, {"always", EraseData::always}});
    }
    Status set_data_time(const Line& line) { return set(config_.data_time_us, microseconds(line)); }
    Status set_vpp_rise(const Line& line) { return set(config_.vpp_rise_us, microseconds(line)); }
    Status set_cut_cycle(const Line& line)
    {
        return word<CutCycle>(config_.cut_cycle, line,
                              {{"unchanged", CutCycle::unchanged}, {"erased", CutCycle::erased}});
    }
    Status set_protected_read(const Line& line)
    {
        return word<ProtectedRead>(config_.protected_read, line,
                                   {{"zeros", ProtectedRead::zeros}, {"scrambled", ProtectedRead::scrambled}});
    }
    Status set_command_top_bits(const Line& line)
    {
        return word<bool>(config_.ignore_command_top_bits, line, {{"decoded", false}, {"ignored", true}});
    }
    // low: the counter's low bits that span the data EEPROM pick the byte, so its
    // size is byte 0 again; low6: the low six bits, whatever the size; all: every
    // bit counts, and only the counter values below the size reach a byte.
    Status set_data_address_bits(const Line& line)
    {
        // 0 is no usable mask but the mark for "low", whose width follows the size of the data
        // EEPROM. With 0x3F, counter 0x41 picks byte 1.
        return word<std::uint16_t>(
            config_.data_address_mask, line,
            {{"low", std::uint16_t{0}}, {"low6", std::uint16_t{0x3F}}, {"all", std::uint16_t{0x3FFF}}});
    }

    using Setter = Status (Reader::*)(const Line&);

    Status apply(const Line& line)
    {
        // Built once, on the first call, and shared by all Readers. A new key needs a setter with
        // the Setter signature and a row here; keys match exactly, including case.
        static const std::map<std::string, Setter, std::less<>> setters = {
            {"chip", &Reader::set_chip},
            {"image", &Reader::set_image},
            {"chip_changes", &Reader::set_chip_changes},
            {"eeprom_image", &Reader::set_eeprom_image},
            {"trace", &Reader::set_trace},
            {"ftdi_silent_after", &Reader::set_ftdi_silent_after},
            {"serial_in", &Reader::set_serial_in},
            {"power", &Reader::set_power},
            {"mclr", &Reader::set_mclr},
            {"clock", &Reader::set_clock},
            {"data", &Reader::set_data},
            {"clock_f", &Reader::set_clock_f},
            {"data_f", &Reader::set_data_f},
            {"program_time_us", &Reader::set_program_time},
            {"write_time_us", &Reader::set_write_time},
            {"worn", &Reader::set_worn},
            {"mm2_cell", &Reader::set_mm2_cell},
            {"data_upper_bits", &Reader::set_data_upper_bits},
            {"protect", &Reader::set_protect},
            {"eeprom_power", &Reader::set_eeprom_power},
            {"erase_data", &Reader::set_erase_data},
            {"data_time_us", &Reader::set_data_time},
            {"vpp_rise_us", &Reader::set_vpp_rise},
            {"cut_cycle", &Reader::set_cut_cycle},
            {"protected_read", &Reader::set_protected_read},
            {"command_top_bits", &Reader::set_command_top_bits},
            {"data_address_bits", &Reader::set_data_address_bits},
            {"revision", &Reader::set_revision},
            {"osccal", &Reader::set_osccal},
            {"bandgap", &Reader::set_bandgap},
            {"calibration", &Reader::set_calibration_word},
            {"i2c_khz", &Reader::set_i2c_khz},
            {"a2", &Reader::set_a2},
            {"wp", &Reader::set_wp},
            {"cache_window", &Reader::set_cache_window},
            {"read_block", &Reader::set_read_block},
            {"security", &Reader::set_security},
        };
        auto it = setters.find(line.key);
        if (it == setters.end())
            return bad(line, "unknown key \"" + line.key + "\"");
        // The setter is chosen at run time, so it is called through a member pointer on this
        // Reader.
        return (this->*(it->second))(line);
    }

    // Has to stay declared before folder_: members are initialised in this order, and the
    // constructor works out folder_ from path_.
    std::string path_;
    std::string folder_;
    // In the host's order, because gpio_line_bit uses the positions as bit numbers.
    std::vector<int> gpio_lines_;
    BoardConfig config_;
    std::optional<Line> calibration_line_;  // the last osccal or bandgap line
    // This and the two below stay empty until their key appears, which is how check_chip_settings
    // tells a given setting from a default.
    std::optional<Line> revision_line_;
    std::optional<Line> calibration_word_line_;
    std::optional<Line> chip_changes_line_;
};

}  // namespace

// Makes a fresh Reader for each call, so no setting or remembered line carries over from one file
// to the next.
host::Result<BoardConfig> read_board_file(const std::string& path, const HostSetup& host)
{
    return Reader(path, host).read();
}

}  // namespace sim
