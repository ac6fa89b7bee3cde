#include "host/getopt_scan.h"

#include <algorithm>
#include <cstring>

#include "host/getopt.h"

namespace host {

int FirstScan::count(char letter) const { return static_cast<int>(std::ranges::count(letters, letter)); }

bool FirstScan::any_but(const char* quiet) const
{
    return refused || std::ranges::any_of(letters, [quiet](char c) { return std::strchr(quiet, c) == nullptr; });
}

FirstScan first_scan(int argc, char* const argv[], const char* optstring)
{
    FirstScan scan;
    OptionScanner scanner;
    for (int option; (option = scanner.getopt(argc, argv, optstring)) != -1;) {
        if (option == '?')
            scan.refused = true;
        else
            scan.options.push_back({static_cast<char>(option), scanner.optarg});
    }
    for (const ScannedOption& o : scan.options)
        scan.letters += o.letter;
    scan.stray = scanner.stopped_at();
    return scan;
}

}  // namespace host
