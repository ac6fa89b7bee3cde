// cobrin's command line without the chip: the input's lines are the words after
// the program name, scanned with cobrin's option letters, and the argument of
// each option that takes numbers or fuse letters is read as cobrin reads it
// (-i: four numbers, -c -Z -T -P: one, -C: fuse letters; -c with names is read
// and resolved against every PIC row). The scanner must end,
// return listed letters or '?', and point optarg into a word; shiftNum must stay
// inside its text (a refusal, returned, is status 1 and says why), shiftFuses
// give a 14-bit word, named settings a word's bits or a refusal.
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "cobrin/config_option.h"
#include "cobrin/options.h"
#include "device/chip_table.h"
#include "fuzz/support.h"
#include "host/getopt.h"
#include "host/result.h"

namespace {

// A refusal is a usage error that says why: usage() writes its message, then the text.
void check_refusal(const host::Failure& refusal, const char* reader)
{
    FUZZ_REQUIRE(refusal.status == 1, "%s refused with status %d", reader, refusal.status);
    FUZZ_REQUIRE(!refusal.message.empty(), "%s refused without saying why", reader);
}

constexpr const char* option_letters = "x:y:p:i:c:C:zZ:T:P:QaFvVh";  // as cobrin's main has them

// Each word in a buffer of its own, exactly its text and NUL, so that a read
// past the end of a word is caught.
class Words {
public:
    explicit Words(std::string_view input)
    {
        words_.push_back(std::vector<char>{'c', 'o', 'b', 'r', 'i', 'n', '\0'});
        for (std::size_t at = 0; at <= input.size();) {
            std::size_t end = std::min(input.find('\n', at), input.size());
            std::string_view word = input.substr(at, end - at);
            words_.emplace_back(word.begin(), word.end());
            words_.back().push_back('\0');
            at = end + 1;
        }
        for (std::vector<char>& w : words_)
            argv_.push_back(w.data());
        argv_.push_back(nullptr);
    }
    int argc() const { return static_cast<int>(words_.size()); }
    char* const* argv() { return argv_.data(); }
    // Whether `p` points into a word or at its NUL.
    bool inside(const char* p) const
    {
        for (const std::vector<char>& w : words_)
            if (p >= w.data() && p < w.data() + w.size())
                return true;
        return false;
    }

private:
    std::vector<std::vector<char>> words_;
    std::vector<char*> argv_;
};

void read_numbers(const Words& words, const char* arg, int count)
{
    for (int i = 0; i < count; ++i) {
        host::Result<std::int32_t> number = shiftNum(arg, "number");
        FUZZ_REQUIRE(words.inside(arg), "shiftNum left its text");
        if (!number) {
            check_refusal(number.error(), "shiftNum");
            return;
        }
    }
}

void read_fuses(const char* arg)
{
    host::Result<std::int32_t> word = shiftFuses(arg, "fuses");
    if (!word) {
        check_refusal(word.error(), "shiftFuses");
        return;
    }
    FUZZ_REQUIRE(*word >= 0 && *word <= 0x3FFF, "fuse letters gave 0x%x", *word);
}

// Settings are names, each resolved to bits of the word, or refused with a reason.
void read_config_names(const char* arg)
{
    host::Result<ConfigRequest> request = read_config_request(arg);
    if (!request) {
        check_refusal(request.error(), "read_config_request");
        return;
    }
    FUZZ_REQUIRE(request->word == 1 || request->word == 2, "CONFIG%d was taken", request->word);
    FUZZ_REQUIRE(request->number.has_value() != !request->settings.empty(), "neither a number nor settings");
    FUZZ_REQUIRE(!request->number || (*request->number >= 0 && *request->number <= 0x3FFF), "0x%x was taken",
                 request->number.value_or(0));
    if (request->number)
        return;
    for (const chip_info& row : chips) {
        host::Result<ConfigOverlay> overlay = resolve_settings(row, request->word, request->settings);
        if (!overlay) {
            check_refusal(overlay.error(), "resolve_settings");
            continue;
        }
        FUZZ_REQUIRE((overlay->bits & ~overlay->mask) == 0 && overlay->mask <= 0x3FFF, "%s: bits 0x%x mask 0x%x",
                     row.name, overlay->bits, overlay->mask);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::init();
    if (size > 4096)
        return 0;  // argc is 16 bits for the scanner; a command line is short
    Words words(fuzz::as_text(data, size));
    host::OptionScanner scanner;
    // Each call moves on by at least one character or word.
    const std::size_t most_calls = size + static_cast<std::size_t>(words.argc()) + 2;
    std::size_t calls = 0;
    int option;
    while ((option = scanner.getopt(words.argc(), words.argv(), option_letters)) != -1) {
        FUZZ_REQUIRE(++calls <= most_calls, "the scanner does not end");
        FUZZ_REQUIRE(option == '?' || std::strchr(option_letters, option), "option %d is not one of cobrin's", option);
        if (option == '?')
            continue;
        const char* listed = std::strchr(option_letters, option);
        if (listed[1] != ':')
            continue;
        FUZZ_REQUIRE(words.inside(scanner.optarg), "optarg of -%c lies outside every word", option);
        switch (option) {
        case 'i': read_numbers(words, scanner.optarg, 4); break;
        case 'c':
            if (names_config(scanner.optarg))
                read_config_names(scanner.optarg);
            else
                read_numbers(words, scanner.optarg, 1);
            break;
        case 'Z':
        case 'T':
        case 'P': read_numbers(words, scanner.optarg, 1); break;
        case 'C': read_fuses(scanner.optarg); break;
        default: break;
        }
    }
    return 0;
}
