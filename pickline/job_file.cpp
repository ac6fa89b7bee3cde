/*
 * Turns the text of a job file into a Job. read_job_file feeds each line to read_line, which looks
 * the keyword up in a table and calls its reader; the reader checks the value and stores it in the
 * shared Draft. The Draft also remembers which line each keyword came on, so that a later message
 * can point there. The first refusal ends the reading. Rules that span several lines wait for
 * check_whole, which runs after the last line because keywords may come in any order.
 */
#include "pickline/job_file.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <sstream>

#include "device/config_layout.h"
#include "host/input_file.h"
#include "host/number_text.h"
#include "pins/nearest_name.h"

namespace {

// A job as read so far: its settings, and the line each keyword came on.
struct Draft {
    Job job;
    std::string folder;  // of the job file, "" or ending in "/"
    // Filled before the value is read; check_whole takes a keyword missing here as not given,
    // whatever default the job holds.
    std::map<std::string, int> lines;
};

// A keyword's reader: "" when the value is taken, else what is wrong with it.
using Reader = std::string (*)(const std::string& value, Draft& draft);

struct Keyword {
    const char* name;
    Reader read;
};

// The path is not empty here, as read_line refuses a keyword without a value. With folder "jobs/",
// "line.jsonl" becomes "jobs/line.jsonl".
std::string resolved(const Draft& draft, const std::string& path)
{
    return path[0] == '/' ? path : draft.folder + path;
}

// A path is one word: a blank in it is most likely two values on one line.
std::string path_into(const std::string& value, const Draft& draft, std::string& into)
{
    if (value.find_first_of(" \t") != std::string::npos)
        return "\"" + value + "\" is not one file name (a path here holds no blank)";
    into = resolved(draft, value);
    return "";
}

// Decimal, or hex after 0x; no sign, no octal.
std::optional<std::uint64_t> number_of(const std::string& text)
{
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    if (text.empty() || text[0] == '-' || text[0] == '+')
        return std::nullopt;
    std::optional<long long> value = host::whole_number(text, hex ? 16 : 10);
    if (!value || *value < 0 || *value == LLONG_MAX)
        return std::nullopt;
    return static_cast<std::uint64_t>(*value);
}

std::string not_a_number(const std::string& key, const std::string& value)
{
    return key + " = " + value + ": not a number (decimal, or hex after 0x)";
}

template <typename Enum>
struct Choice {
    const char* word;
    Enum value;
};

// Stores the value of the matching word and leaves `into` alone when none matches. The words
// gathered on the way serve only the refusal, so format = hex ends as "format = hex: takes hex8,
// hex16, pictools".
template <typename Enum, std::size_t N>
std::string choose(const std::string& key, const std::string& value, const Choice<Enum> (&choices)[N], Enum& into)
{
    std::string words;
    for (const Choice<Enum>& c : choices) {
        if (value == c.word) {
            into = c.value;
            return "";
        }
        words += (words.empty() ? "" : ", ") + std::string(c.word);
    }
    return key + " = " + value + ": takes " + words;
}

constexpr Choice<ImageFormat> formats[] = {
    {"hex8", ImageFormat::hex8}, {"hex16", ImageFormat::hex16}, {"pictools", ImageFormat::pictools}};
constexpr Choice<bool> yes_no[] = {{"yes", true}, {"no", false}};
constexpr Choice<SerialFormat> serial_formats[] = {
    {"binary", SerialFormat::binary}, {"bcd", SerialFormat::bcd}, {"ascii", SerialFormat::ascii}};
constexpr Choice<SerialPlace> places[] = {{"ids", SerialPlace::ids},
                                          {"retlw", SerialPlace::retlw},
                                          {"eeprom", SerialPlace::eeprom},
                                          {"none", SerialPlace::none}};

std::string read_chip(const std::string& value, Draft& draft)
{
    std::optional<int> row = chip_row_named(value);
    if (row && chips[*row].type == chip_pic && chips[*row].prog_size != 0) {
        draft.job.chip_row = *row;
        return "";
    }
    std::vector<const char*> names;
    // Suggestions come from the rows this keyword accepts, so the hint never names a part that
    // would be refused here.
    for (const chip_info& c : chips)
        if (c.type == chip_pic && c.prog_size != 0)
            names.push_back(c.name);
    const char* near = nearest_name(value, names);
    std::string hint = near ? " (did you mean " + std::string(near) + "?)" : " (cobrin -T -1 lists the parts)";
    return "chip = " + value + (row ? ": not a PIC" : ": no such part") + hint;
}

std::string read_config(const std::string& value, Draft& draft)
{
    std::optional<std::uint64_t> word = number_of(value);
    if (!word)
        return not_a_number("config", value);
    // 0x3FFF is the highest 14-bit value; 0x4000 would need a fifteenth bit. Checked before the
    // narrowing to 16 bits, where 0x13F18 would pass as 0x3F18.
    if (*word > 0x3FFF)
        return "config = " + value + ": a configuration word has 14 bits (0 to 0x3FFF)";
    draft.job.config = static_cast<std::uint16_t>(*word);
    return "";
}

// Splits the value into place, address and whatever word is too many: "retlw 0x3F0" leaves rest
// empty, and a word in rest is refused. The place is stored before the address is checked, which
// does no harm because a refusal ends the whole reading.
std::string read_serial(const std::string& value, Draft& draft)
{
    std::istringstream words(value);
    std::string place, address, rest;
    words >> place >> address >> rest;
    SerialSettings& s = draft.job.serial;
    if (std::string wrong = choose("serial", place, places, s.place); !wrong.empty())
        return "serial = " + value + ": takes ids, retlw ADDR, eeprom ADDR or none";
    const bool at_address = s.place == SerialPlace::retlw || s.place == SerialPlace::eeprom;
    if (at_address && address.empty())
        return "serial = " + value + ": needs the address of its first cell (serial = " + place + " 0x...)";
    if (!rest.empty() || (!at_address && !address.empty()))
        return "serial = " + value + ": one address at most, after retlw or eeprom";
    if (!at_address)
        return "";
    std::optional<std::uint64_t> at = number_of(address);
    if (!at || *at > 0xFFFF)
        return "serial = " + value + ": the address " + address + " is not a number (decimal, or hex after 0x)";
    // Only the 16-bit range is settled here; the check against the part waits for check_whole,
    // since the chip line may come later.
    s.address = static_cast<std::uint32_t>(*at);
    return "";
}

std::string read_count(const char* key, const std::string& value, std::uint64_t& into, std::uint64_t least)
{
    std::optional<std::uint64_t> number = number_of(value);
    if (!number)
        return not_a_number(key, value);
    // A step of 0 would hand every chip the same number, so serial_step passes 1 as least while
    // serial_start may be 0.
    if (*number < least)
        return std::string(key) + " = " + value + ": must be " + std::to_string(least) + " or more";
    into = *number;
    return "";
}

std::string read_digits(const std::string& value, Draft& draft)
{
    std::uint64_t digits = 0;
    if (std::string wrong = read_count("serial_digits", value, digits, 1); !wrong.empty())
        return wrong;
    // Clamped before the narrowing, since 4294967300 would otherwise become 4 in a 32-bit int and
    // look like a fair count.
    draft.job.serial.digits = static_cast<int>(std::min<std::uint64_t>(digits, 1000));
    return "";
}

std::string read_boards(const std::string& value, Draft& draft)
{
    std::istringstream words(value);
    for (std::string named; words >> named;) {
        for (const JobBoard& board : draft.job.boards)
            if (board.named == named)
                return "boards: " + named + " is named twice (one board takes one chip at a time)";
        draft.job.boards.push_back({named, resolved(draft, named)});
    }
    return "";
}

// The one list of keywords: read_line looks a name up here, and unknown_keyword draws its
// suggestion and its list from the same rows. The short readers are lambdas without captures,
// which convert to the plain function pointer Reader. A new keyword that needs a serial number
// must also go into serial_keywords, or check_whole will not refuse it on a job without one.
constexpr Keyword keywords[] = {
    {"image", [](const std::string& v, Draft& d) { return path_into(v, d, d.job.image); }},
    {"format", [](const std::string& v, Draft& d) { return choose("format", v, formats, d.job.format); }},
    {"chip", read_chip},
    {"config", read_config},
    {"erase", [](const std::string& v, Draft& d) { return choose("erase", v, yes_no, d.job.erase); }},
    {"verify", [](const std::string& v, Draft& d) { return choose("verify", v, yes_no, d.job.verify); }},
    {"serial", read_serial},
    {"serial_start",
     [](const std::string& v, Draft& d) { return read_count("serial_start", v, d.job.serial.start, 0); }},
    {"serial_step", [](const std::string& v, Draft& d) { return read_count("serial_step", v, d.job.serial.step, 1); }},
    {"serial_format",
     [](const std::string& v, Draft& d) { return choose("serial_format", v, serial_formats, d.job.serial.format); }},
    {"serial_digits", read_digits},
    {"counter", [](const std::string& v, Draft& d) { return path_into(v, d, d.job.counter); }},
    {"log", [](const std::string& v, Draft& d) { return path_into(v, d, d.job.log); }},
    {"boards", read_boards},
};

// Keywords that mean something only with a serial number.
constexpr const char* serial_keywords[] = {"serial_start", "serial_step", "serial_format", "serial_digits", "counter"};

std::string trimmed(const std::string& text)
{
    std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return "";
    // The carriage return of a CR LF line end goes here too. In "  ab " first is 2 and the last
    // character kept is at 3, so 3 - 2 + 1 = 2 characters stay.
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

std::string unknown_keyword(const std::string& key)
{
    std::vector<const char*> names;
    std::string all;
    for (const Keyword& k : keywords) {
        names.push_back(k.name);
        all += (all.empty() ? "" : ", ") + std::string(k.name);
    }
    if (const char* near = nearest_name(key, names))
        return "unknown keyword \"" + key + "\" (did you mean \"" + near + "\"?)";
    return "unknown keyword \"" + key + "\" (keywords: " + all + ")";
}

// One line of the file: "" when it is taken, else what is wrong with it.
std::string read_line(const std::string& raw, int number, Draft& draft)
{
    // The comment goes first, so an "=" behind "#" is not seen. Without a "#" find gives npos, and
    // substr takes the whole line.
    std::string text = trimmed(raw.substr(0, raw.find('#')));
    if (text.empty())
        return "";
    // Split at the first "=", so a value may hold others: "log = a=b.jsonl" gives log and
    // a=b.jsonl.
    std::size_t equals = text.find('=');
    if (equals == std::string::npos)
        return "\"" + text + "\" is not a \"keyword = value\" line";
    const std::string key = trimmed(text.substr(0, equals)), value = trimmed(text.substr(equals + 1));
    const Keyword* keyword = nullptr;
    for (const Keyword& k : keywords)
        keyword = key == k.name ? &k : keyword;
    if (!keyword)
        return unknown_keyword(key);
    if (auto earlier = draft.lines.find(key); earlier != draft.lines.end())
        return key + " is given twice (first on line " + std::to_string(earlier->second) + "): keep one";
    if (value.empty())
        return key + " has no value: write one after \"" + key + " =\", or delete the line";
    draft.lines[key] = number;
    return keyword->read(value, draft);
}

host::Failure refused(const Draft& draft, int line, const std::string& what)
{
    return host::Failure{2, draft.job.file + ":" + std::to_string(line) + ": " + what};
}

// What the lines leave wrong together: a keyword missing, one without its use.
host::Status check_whole(const Draft& draft)
{
    const Job& job = draft.job;
    const struct {
        const char* key;
        const char* hint;
    } required[] = {{"image", "the file the chips take (image = firmware.hex)"},
                    {"chip", "the part (chip = 16f628a)"},
                    {"log", "the chip log (log = line.jsonl)"},
                    {"boards", "one lp_cfg a board (boards = lp_cfg.a lp_cfg.b)"}};
    // Comes before the tests that lean on it: past this loop, chip_row is a part the file named
    // and not the default 0.
    for (const auto& r : required)
        if (!draft.lines.count(r.key))
            return host::Failure{2, job.file + ": no " + r.key + " line: name " + r.hint};
    const bool serial = job.serial.place != SerialPlace::none;
    // A place other than none can only come from a serial line, so lines.at finds it; the same
    // holds below for format, whose default is hex8.
    if (serial && job.counter.empty())
        return refused(draft, draft.lines.at("serial"),
                       "a serial number needs a counter file for the next number (counter = line.count)");
    // These lines would have no effect, so a leftover one is refused; the line blamed is the first
    // in the order of serial_keywords, not of the file.
    if (!serial)
        for (const char* key : serial_keywords)
            if (auto line = draft.lines.find(key); line != draft.lines.end())
                return refused(draft, line->second, std::string(key) + " is for a serial number, and serial is none");
    if (job.format == ImageFormat::pictools && !pictools_can_express(chips[job.chip_row]))
        return refused(draft, draft.lines.at("format"),
                       "a pictools image is for the '84s, not the " + part_name(chips[job.chip_row]) + ": use hex8");
    if (std::optional<SerialFault> fault = serial_settings_fault(job.serial, chips[job.chip_row])) {
        // The faulty setting may be a default with no line of its own; the serial line is named
        // then.
        auto line = draft.lines.find(fault->key);
        return refused(draft, line != draft.lines.end() ? line->second : draft.lines.at("serial"), fault->what);
    }
    return {};
}

}  // namespace

host::Result<Job> read_job_file(const std::string& path)
{
    Draft draft;
    draft.job.file = path;
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the folder is empty;
    // "jobs/line.job" gives "jobs/".
    draft.folder = path.substr(0, path.rfind('/') + 1);
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(host::open_input_file(path.c_str()), std::fclose);
    if (!f)
        return host::Failure{2, "cannot open the job file " + path + ": " + std::strerror(errno)};
    std::string line;
    std::size_t total = 0;
    for (int number = 1;; ++number) {
        host::Result<bool> more = host::read_input_line(f.get(), line, total, path);
        if (!more)
            return more.error();
        if (!*more)
            break;
        if (std::string wrong = read_line(line, number, draft); !wrong.empty())
            return refused(draft, number, wrong);
    }
    if (host::Status whole = check_whole(draft); !whole)
        return whole.error();
    // A member of a local is copied on a plain return, so it is moved by hand.
    return std::move(draft.job);
}
