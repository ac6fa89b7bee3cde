#include "eeprom/pass_through_readback.h"

#include <algorithm>
#include <cstdint>

#include "eeprom/eeprom24.h"
#include "eeprom/pass_through.h"
#include "host/progress.h"

namespace {

// The runs of a page are checked together, as the loader wrote them.
int page_size() { return eeprom_behind_the_pic().i2c.page_size; }

bool wanted_at(const WantedBytes& wanted, int adr) { return wanted[static_cast<std::size_t>(adr)] >= 0; }

// Compares the run of wanted bytes from `adr` to `end` with what was read; false,
// after the two verify lines, when they differ.
bool run_holds(const WantedBytes& wanted, const std::uint8_t* got, int adr, int end)
{
    std::vector<std::uint8_t> want;
    for (int a = adr; a < end; ++a)
        want.push_back(static_cast<std::uint8_t>(wanted[static_cast<std::size_t>(a)]));
    if (std::equal(want.begin(), want.end(), got))
        return true;
    host::progress_pause();
    auto at = static_cast<std::uint16_t>(adr);
    auto len = static_cast<std::uint16_t>(end - adr);
    write_ver_errEE("     ", want.data(), at, len);
    write_ver_errEE("ERR: ", got, at, len);
    return false;
}

// Every run of written bytes in the page at `page`; `read` holds the bytes from `from` on.
bool page_holds(const WantedBytes& wanted, const std::vector<std::uint8_t>& read, int from, int page)
{
    const int end = std::min(page + page_size(), static_cast<int>(wanted.size()));
    bool good = true;
    for (int a = page; a < end;) {
        if (!wanted_at(wanted, a)) {
            ++a;
            continue;
        }
        int run_end = a;
        while (run_end < end && wanted_at(wanted, run_end))
            ++run_end;
        good = run_holds(wanted, read.data() + (a - from), a, run_end) && good;
        a = run_end;
    }
    return good;
}

}  // namespace

int verify_thru(Programmer& p, const WantedBytes& wanted)
{
    auto written = [](int byte) { return byte >= 0; };
    auto first = std::find_if(wanted.begin(), wanted.end(), written);
    if (first == wanted.end())
        return 0;
    auto last = std::find_if(wanted.rbegin(), wanted.rend(), written).base();
    const int from = static_cast<int>(first - wanted.begin());
    const int count = static_cast<int>(last - first);
    std::vector<std::uint8_t> read(static_cast<std::size_t>(count));
    host::progress_begin("reading back", count, "bytes", p.verbose());
    ReadThru(p, static_cast<std::uint16_t>(from), read.data(), count);
    host::progress_end();
    int failed = 0;
    const int size = page_size();
    for (int page = from - from % size; page < from + count; page += size)
        failed += !page_holds(wanted, read, from, page);
    return failed;
}
