#include "fuzz/pic_cells.h"

#include <algorithm>

#include "fuzz/sim_board.h"
#include "fuzz/support.h"

namespace fuzz {

namespace {

constexpr unsigned config_base = 0x2000, config_words = 8;
constexpr unsigned data_base = 0x2100, data_bytes = 64;

unsigned masked(unsigned value, const PicCell& cell) { return value & (cell.byte ? 0xFFu : 0x3FFFu); }

}  // namespace

std::optional<PicCell> pic_cell(unsigned address)
{
    if (address < pic16f84_words)
        return PicCell{2 * address, false};
    if (address >= config_base && address < config_base + config_words)
        return PicCell{2 * (pic16f84_words + address - config_base), false};
    if (address >= data_base && address < data_base + data_bytes)
        return PicCell{2 * (pic16f84_words + config_words) + address - data_base, true};
    return std::nullopt;
}

unsigned cell_value(std::span<const std::uint8_t> image, const PicCell& cell)
{
    if (cell.byte)
        return image[cell.offset];
    return masked(image[cell.offset] | image[cell.offset + 1] << 8, cell);
}

const std::vector<unsigned>& pic_addresses()
{
    static const std::vector<unsigned> all = [] {
        std::vector<unsigned> list;
        for (unsigned a = 0; a < pic16f84_words; ++a)
            list.push_back(a);
        for (unsigned a = config_base; a < config_base + config_words; ++a)
            list.push_back(a);
        for (unsigned a = data_base; a < data_base + data_bytes; ++a)
            list.push_back(a);
        return list;
    }();
    return all;
}

void NamedCells::check(std::span<const std::uint8_t> before, std::span<const std::uint8_t> after) const
{
    for (unsigned address : pic_addresses()) {
        PicCell cell = *pic_cell(address);
        unsigned was = cell_value(before, cell), now = cell_value(after, cell);
        auto named = values_.find(address);
        if (now != was) {
            FUZZ_REQUIRE(named != values_.end(),
                         "cell 0x%04x changed from 0x%04x to 0x%04x, but the input names it not", address, was, now);
            bool given = std::any_of(named->second.begin(), named->second.end(),
                                     [&](unsigned v) { return masked(v, cell) == now; });
            FUZZ_REQUIRE(given, "cell 0x%04x holds 0x%04x, a value the input does not give it", address, now);
        }
        auto programmed = last_programmed_.find(address);
        if (programmed != last_programmed_.end())
            FUZZ_REQUIRE(now == masked(programmed->second, cell), "cell 0x%04x holds 0x%04x, not the 0x%04x asked",
                         address, now, masked(programmed->second, cell));
    }
}

}  // namespace fuzz
