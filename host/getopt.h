// The single-letter option scanner shared by the programs. It never prints and
// never permutes: it stops at the first word that is not an option. Each scan
// of a command line is a scanner of its own, which the program's main keeps.
#pragma once

#include <cstdint>

namespace host {

class OptionScanner {
public:
    // An option character, '?' for an error, -1 at the end of the options.
    std::int16_t getopt(int argc, char* const argv[], const char* optstring);

    // Once getopt has given -1: the word it stopped at, which is not an option,
    // or null when the words ran out.
    const char* stopped_at() const;

    char* optarg = nullptr;   // argument of the option just returned, if it takes one
    std::int16_t optopt = 0;  // the option character looked at last

private:
    // Moves to the next word; false when it is not an option (or there is none).
    bool next_word();

    char* const* argvl_ = nullptr;
    std::int16_t maxargc_ = 0;
    std::int16_t argcl_ = -1;
    char* currarg_ = nullptr;
};

}  // namespace host
