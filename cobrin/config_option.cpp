/*
 * Carries a -c argument from text to programmed word. The text is parsed into a ConfigRequest
 * without knowing the chip, then resolved against the chip's row into a ConfigOverlay, which is
 * laid over a base word and written. State in prog.pic links the options of one run:
 * pending_config holds overlays waiting for a file, file_config the words files have given, and
 * fuses_done that -c has settled CONFIG1. program_named_config either parks an overlay or writes
 * it at once; program_file_config later uses up what was parked.
 */
#include "cobrin/config_option.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "cobrin/options.h"
#include "device/pic_driver.h"

namespace {

// All 14 bits set. It serves both as the base word when no file gave one and, in resolve, as the
// mask of an overlay that replaces the whole word.
constexpr std::uint16_t erased_word = 0x3FFF;
constexpr const char* how_written = "give NAME=VALUE settings (-c FOSC=HS,WDTE=OFF), a number (-c 0x3FF1), "
                                    "or CONFIG2: before either for the second word";

// "CONFIG2:" in any case: the word's number, and `arg` moved past it.
std::optional<int> prefix_word(const char*& arg)
{
    if (strncasecmp(arg, "CONFIG", 6) != 0)
        return std::nullopt;
    const char* p = arg + 6;
    int word = 0;
    // The clamp keeps a long run of digits from overflowing int: the largest value before it is
    // 1000 * 10 + 9 = 10009.
    for (; std::isdigit(static_cast<unsigned char>(*p)); ++p)
        word = std::min(word * 10 + (*p - '0'), 1000);  // any such word is refused
    // Without a digit or the colon there is no prefix, and arg stays where it was, so the caller
    // can read the same text as plain settings.
    if (*p != ':' || p == arg + 6)
        return std::nullopt;
    arg = p + 1;
    return word;
}

bool name_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

bool is_name(const std::string& s)
{
    for (char c : s)
        if (!name_char(c))
            return false;
    return !s.empty();
}

std::string trimmed(const std::string& s)
{
    const std::size_t first = s.find_first_not_of(' ');
    if (first == std::string::npos)
        return "";
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

host::Result<FieldSetting> read_setting(const std::string& item)
{
    const std::size_t eq = item.find('=');
    FieldSetting s;
    if (eq != std::string::npos) {
        s.field = trimmed(item.substr(0, eq));
        s.value = trimmed(item.substr(eq + 1));
    }
    // A second "=" is refused here as well: "A=B=C" splits at the first one, and the value "B=C"
    // fails is_name.
    if (eq == std::string::npos || !is_name(s.field) || !is_name(s.value))
        return host::Failure{1, "-c: \"" + item + "\" is not NAME=VALUE: " + how_written};
    return s;
}

host::Result<std::vector<FieldSetting>> read_settings(const char* text)
{
    std::vector<FieldSetting> settings;
    const std::string all = text;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = all.find(',', start);
        // For the last item comma is npos, and substr cuts the oversized length at the end of the
        // text. A trailing comma leaves an empty item, which read_setting refuses.
        host::Result<FieldSetting> s = read_setting(all.substr(start, comma - start));
        if (!s)
            return s.error();
        settings.push_back(*s);
        if (comma == std::string::npos)
            return settings;
        start = comma + 1;
    }
}

bool file_follows(const host::FirstScan& scan, std::size_t at)
{
    for (std::size_t i = at + 1; i < scan.options.size(); ++i)
        if (std::strchr("xyp", scan.options[i].letter))
            return true;
    return false;
}

int program_word(Programmer& prog, int word, std::uint16_t value)
{
    if (word == 1)
        return programFuse(prog, value);
    return program_config2(prog, value, prog.chip_p->pic.config2_bits);
}

// The request as the row takes it: its overlay (a number sets every bit), or the refusal.
host::Result<ConfigOverlay> resolve(const chip_info& row, const ConfigRequest& request)
{
    if (!request.number)
        return resolve_settings(row, request.word, request.settings);
    // The empty settings list is passed only to learn whether the row refuses this word; the
    // overlay itself comes from the number.
    host::Result<ConfigOverlay> checked = resolve_settings(row, request.word, {});
    if (!checked)
        return checked.error();
    return ConfigOverlay{erased_word, static_cast<std::uint16_t>(*request.number)};
}

}  // namespace

bool names_config(const char* arg)
{
    // prefix_word moves the pointer it is given, so it works on a copy.
    const char* rest = arg;
    return arg && (std::strchr(arg, '=') != nullptr || prefix_word(rest));
}

host::Result<ConfigRequest> read_config_request(const char* arg)
{
    ConfigRequest request;
    if (std::optional<int> word = prefix_word(arg))
        request.word = *word;
    // Callers index two-element arrays with word - 1, so nothing but 1 and 2 may get past this
    // point.
    if (request.word != 1 && request.word != 2)
        return host::Failure{1, "-c: there is no CONFIG" + std::to_string(request.word) +
                                    ": a part has CONFIG1, and the 16F87/88 and 16F882-887 CONFIG2 too"};
    arg += std::strspn(arg, " ");
    // A sign counts as the start of a number, so that -1 reaches the range check below and is
    // refused as a word, not as a badly written setting.
    if (std::isdigit(static_cast<unsigned char>(*arg)) || *arg == '-' || *arg == '+') {
        host::Result<std::int32_t> n = shiftOnlyNum(arg, "configuration word / fuses");
        if (!n)
            return n.error();
        if (*n < 0 || *n > 0x3FFF)
            return host::Failure{1, "-c: configuration word " + std::to_string(*n) +
                                        " does not fit: a PIC's words have 14 bits, at most 0x3FFF"};
        request.number = *n;
        return request;
    }
    host::Result<std::vector<FieldSetting>> settings = read_settings(arg);
    if (!settings)
        return settings.error();
    request.settings = *settings;
    return request;
}

host::Status check_config_names(const Programmer& prog, const host::FirstScan& scan, std::size_t from)
{
    // Field names resolve only against a PIC's row; without one there is nothing to check here.
    if (!prog.chip_p || prog.chip_p->type != chip_pic)
        return {};
    for (std::size_t i = from; i < scan.options.size(); ++i) {
        const host::ScannedOption& o = scan.options[i];
        if (o.letter != 'c' || !names_config(o.argument))
            continue;
        host::Result<ConfigRequest> request = read_config_request(o.argument);
        if (!request)
            return request.error();
        if (host::Result<ConfigOverlay> overlay = resolve(*prog.chip_p, *request); !overlay)
            return overlay.error();
    }
    return {};
}

host::Result<int> program_named_config(Programmer& prog, const char* arg, const host::FirstScan& scan,
                                       std::size_t at)
{
    host::Result<ConfigRequest> request = read_config_request(arg);
    if (!request)
        return request.error();
    host::Result<ConfigOverlay> overlay = resolve(*prog.chip_p, *request);
    if (!overlay)
        return overlay.error();
    const int i = request->word - 1;
    // The file's own word is not known yet, so only the overlay is kept, and program_file_config
    // writes the merged word once.
    if (file_follows(scan, at)) {
        prog.pic.pending_config[i] = *overlay;
        return 0;
    }
    const int failed = program_word(prog, request->word, overlay->over(prog.pic.file_config[i].value_or(erased_word)));
    // Set whatever the write returned: from here on a file's own CONFIG1 no longer replaces the
    // word -c chose.
    if (request->word == 1)
        prog.pic.fuses_done = true;
    return failed;
}

int program_file_config(Programmer& prog, std::optional<std::uint16_t> config1, std::optional<std::uint16_t> config2)
{
    const std::optional<std::uint16_t> given[2] = {config1, config2};
    int failed = 0;
    for (int i = 0; i < 2; ++i) {
        // Remembered even when the word is not written below, because a later -c by name uses it
        // as its base.
        if (given[i])
            prog.pic.file_config[i] = given[i];
        std::optional<ConfigOverlay>& pending = prog.pic.pending_config[i];
        if (pending) {
            // The base is this file's word or the erased one, never an earlier file's. The reset
            // that follows keeps the overlay from reaching a second file.
            failed += program_word(prog, i + 1, pending->over(given[i].value_or(erased_word)));
            pending.reset();
            if (i == 0)
                prog.pic.fuses_done = true;
        } else if (i == 0 && given[i] && !prog.pic.fuses_done) {
            failed += programFuse(prog, *given[i]);
        } else if (i == 1 && given[i] && config_fields(*prog.chip_p, 2)) {
            // CONFIG2 has no counterpart to fuses_done, so each file that gives the word writes
            // it, provided the row has fields for it.
            failed += program_word(prog, 2, *given[i]);
        }
    }
    return failed;
}
