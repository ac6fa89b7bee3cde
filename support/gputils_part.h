// A PIC part as gputils describes it: the memory ranges of its generic linker
// script (lkr/<part>_g.lkr) and the configuration words of its header
// (header/p<part>.inc). The tests hold the chip rows against it, data nobody
// here wrote. Only what those checks need is read; a line the reader does not
// understand is refused with the file and line, never guessed at.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace support {

inline constexpr const char* gputils_root = "/usr/share/gputils";

struct WordRange {
    std::uint32_t start = 0;
    std::uint32_t end = 0;  // the last word, inclusive
    std::uint32_t size() const { return end - start + 1; }
};

struct ConfigOption {
    std::string name;  // as the header spells it: "_CP_ON"
    std::uint16_t value = 0;
};

struct ConfigWord {
    std::string name;  // "CONFIG", "CONFIG1", ...
    std::uint16_t address = 0;
    std::vector<ConfigOption> options;

    // The bits some option clears: those the part implements.
    std::uint16_t implemented_mask() const;
    // The value of the option `name`, if the header has it.
    std::optional<std::uint16_t> option(const std::string& name) const;
};

struct GputilsPart {
    std::string name;
    std::uint32_t program_words = 0;  // words below the ID locations
    std::optional<WordRange> idlocs, devid, config, eedata;
    std::vector<ConfigWord> config_words;

    const ConfigWord* config_word(std::uint16_t address) const;
};

// The part's two files read, or why not: "<file>:<line>: <what>".
struct GputilsReading {
    std::optional<GputilsPart> part;
    std::string refusal;
};

// Whether gputils' data is installed under `root`.
bool gputils_installed(const std::string& root = gputils_root);

// `part` as gputils names it, lower case: "16f84a".
GputilsReading read_gputils_part(const std::string& part, const std::string& root = gputils_root);

// The readers of each file on their own, given its text; `file` names it in a
// refusal. Each returns the refusal, "" when the text was read into `into`.
std::string read_linker_script(const std::string& text, const std::string& file, GputilsPart& into);
std::string read_header(const std::string& text, const std::string& file, GputilsPart& into);

}  // namespace support
