#include "support/gputils_part.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace support {

namespace {

constexpr std::uint32_t id_space = 0x2000;  // program memory lies below it
constexpr std::uint16_t word_bits = 0x3FFF;

std::string trimmed(std::string s)
{
    const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    s.erase(s.begin(), std::find_if_not(s.begin(), s.end(), blank));
    s.erase(std::find_if_not(s.rbegin(), s.rend(), blank).base(), s.end());
    return s;
}

std::vector<std::string> words_of(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

std::optional<std::uint32_t> parse_number(const std::string& text, int base, std::size_t skip)
{
    std::uint32_t value = 0;
    const char* first = text.data() + skip;
    const char* last = text.data() + text.size();
    const auto [end, error] = std::from_chars(first, last, value, base);
    if (first == last || error != std::errc{} || end != last)
        return std::nullopt;
    return value;
}

// The linker scripts' numbers: 0x2100 or 64.
std::optional<std::uint32_t> lkr_number(const std::string& text)
{
    if (text.starts_with("0x") || text.starts_with("0X"))
        return parse_number(text, 16, 2);
    return parse_number(text, 10, 0);
}

// The headers' numbers: H'3FFF'.
std::optional<std::uint16_t> header_number(const std::string& text)
{
    if (text.size() < 4 || !(text.starts_with("H'") || text.starts_with("h'")) || text.back() != '\'')
        return std::nullopt;
    const auto v = parse_number(text.substr(0, text.size() - 1), 16, 2);
    if (!v || *v > 0xFFFF)
        return std::nullopt;
    return static_cast<std::uint16_t>(*v);
}

std::string at(const std::string& file, int line, const std::string& what)
{
    return file + ":" + std::to_string(line) + ": " + what;
}

// Directives that place RAM or sections, or name folders: nothing the checks use.
bool ignored_directive(const std::string& word)
{
    static const char* const ignored[] = {"LIBPATH", "DATABANK", "SHAREBANK", "ACCESSBANK", "LINEARMEM", "SECTION"};
    return std::any_of(std::begin(ignored), std::end(ignored), [&](const char* d) { return word == d; });
}

// Where a CODEPAGE above program memory goes, by the names the scripts use.
std::optional<WordRange>* range_slot(const std::string& name, GputilsPart& part)
{
    if (name == ".idlocs")
        return &part.idlocs;
    if (name == "devid" || name == ".devid" || name == ".device_id")
        return &part.devid;
    if (name == ".config")
        return &part.config;
    if (name == "eedata")
        return &part.eedata;
    return nullptr;
}

struct CodePage {
    std::string name;
    std::optional<std::uint32_t> start, end;
};

std::string read_codepage(const std::vector<std::string>& words, CodePage& page)
{
    for (std::size_t i = 1; i < words.size(); ++i) {
        const std::string& w = words[i];
        if (w == "PROTECTED")
            continue;
        if (w.starts_with("NAME=")) {
            page.name = w.substr(5);
        } else if (w.starts_with("START=")) {
            if (!(page.start = lkr_number(w.substr(6))))
                return "unreadable number in " + w;
        } else if (w.starts_with("END=")) {
            if (!(page.end = lkr_number(w.substr(4))))
                return "unreadable number in " + w;
        } else {
            return "unknown CODEPAGE field " + w;
        }
    }
    if (page.name.empty() || !page.start || !page.end || *page.end < *page.start)
        return "CODEPAGE without NAME, START and END (START <= END)";
    return "";
}

std::string place_codepage(const CodePage& page, GputilsPart& part)
{
    const WordRange range{*page.start, *page.end};
    if (range.end < id_space) {
        part.program_words = std::max(part.program_words, range.end + 1);
        return "";
    }
    std::optional<WordRange>* slot = range_slot(page.name, part);
    if (slot == nullptr)
        return "CODEPAGE " + page.name + " above program memory is not one the check knows";
    if (slot->has_value())
        return "a second CODEPAGE " + page.name;
    *slot = range;
    return "";
}

// `NAME EQU H'nnnn'`, a trailing comment allowed; false when the line is not one.
// Most option names start with '_'; some headers spell a few without (DATA_CP_ON).
bool read_equ(const std::string& line, std::string& name, std::optional<std::uint16_t>& value)
{
    const std::vector<std::string> words = words_of(line.substr(0, line.find(';')));
    if (words.size() != 3 || words[1] != "EQU")
        return false;
    name = words[0];
    value = header_number(words[2]);
    return true;
}

// ";----- CONFIG1 Options ----": the word's name, or "" for any other section.
std::string options_section(const std::string& line)
{
    const std::vector<std::string> words = words_of(line.substr(6));
    if (words.size() < 2 || words[1] != "Options" || !words[0].starts_with("CONFIG"))
        return "";
    return words[0];
}

std::string file_text(const std::string& path, std::string& text)
{
    std::ifstream in(path);
    if (!in)
        return path + ": cannot be opened (is gputils installed?)";
    std::ostringstream all;
    all << in.rdbuf();
    text = all.str();
    return "";
}

}  // namespace

std::uint16_t ConfigWord::implemented_mask() const
{
    std::uint16_t mask = 0;
    for (const ConfigOption& o : options)
        mask |= static_cast<std::uint16_t>(~o.value & word_bits);
    return mask;
}

std::optional<std::uint16_t> ConfigWord::option(const std::string& name) const
{
    for (const ConfigOption& o : options)
        if (o.name == name)
            return o.value;
    return std::nullopt;
}

const ConfigWord* GputilsPart::config_word(std::uint16_t address) const
{
    for (const ConfigWord& w : config_words)
        if (w.address == address)
            return &w;
    return nullptr;
}

std::string read_linker_script(const std::string& text, const std::string& file, GputilsPart& into)
{
    std::istringstream in(text);
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        const std::vector<std::string> words = words_of(line.substr(0, line.find("//")));
        if (words.empty() || ignored_directive(words[0]))
            continue;
        if (words[0] != "CODEPAGE")
            return at(file, number, "unknown directive " + words[0]);
        CodePage page;
        std::string refusal = read_codepage(words, page);
        if (refusal.empty())
            refusal = place_codepage(page, into);
        if (!refusal.empty())
            return at(file, number, refusal);
    }
    if (into.program_words == 0)
        return file + ": no CODEPAGE of program memory";
    return "";
}

std::string read_header(const std::string& text, const std::string& file, GputilsPart& into)
{
    std::istringstream in(text);
    std::map<std::string, std::uint16_t> addresses;  // _CONFIG1 EQU H'2007'
    ConfigWord* section = nullptr;
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        line = trimmed(line);
        if (line.starts_with(";-----")) {
            const std::string name = options_section(line);
            section = name.empty() ? nullptr : &into.config_words.emplace_back(ConfigWord{name, 0, {}});
            continue;
        }
        std::string name;
        std::optional<std::uint16_t> value;
        const bool equ = read_equ(line, name, value);
        if (section == nullptr) {
            if (equ && name.starts_with("_CONFIG") && value)
                addresses[name] = *value;
            continue;
        }
        if (line.empty() || line.starts_with(";"))
            continue;
        if (line == "LIST") {
            section = nullptr;
            continue;
        }
        if (!equ || !value)
            return at(file, number, "not an option of " + section->name + " (_NAME EQU H'nnnn'): " + line);
        section->options.push_back({name, *value});
    }
    for (ConfigWord& w : into.config_words) {
        const auto found = addresses.find("_" + w.name);
        if (found == addresses.end())
            return file + ": " + w.name + " has options but no _" + w.name + " EQU address";
        if (w.options.empty())
            return file + ": " + w.name + " Options section lists no option";
        w.address = found->second;
    }
    if (into.config_words.empty())
        return file + ": no CONFIG Options section";
    return "";
}

bool gputils_installed(const std::string& root) { return std::filesystem::is_directory(root + "/lkr"); }

GputilsReading read_gputils_part(const std::string& part, const std::string& root)
{
    GputilsReading reading;
    GputilsPart read;
    read.name = part;
    const std::string lkr = root + "/lkr/" + part + "_g.lkr";
    const std::string inc = root + "/header/p" + part + ".inc";
    std::string text;
    reading.refusal = file_text(lkr, text);
    if (reading.refusal.empty())
        reading.refusal = read_linker_script(text, lkr, read);
    if (reading.refusal.empty())
        reading.refusal = file_text(inc, text);
    if (reading.refusal.empty())
        reading.refusal = read_header(text, inc, read);
    if (reading.refusal.empty())
        reading.part = std::move(read);
    return reading;
}

}  // namespace support
