/*
 * Sorts a row's configuration word into a layout by its calibration and protect bits, -T number
 * and index; the first test that holds decides.
 */
#include "device/config_layout.h"

namespace {

constexpr std::uint16_t pic16c84_cp = 0x0010;

}  // namespace

ConfigLayout config_layout(const chip_info& row)
{
    const PicFacts& f = row.pic;
    if (f.cpd_bits != 0 || f.bandgap_bits != 0)
        return ConfigLayout::own;
    if (row.nameval != 0 || row.chiptype == 0)
        return ConfigLayout::either_16x84;
    return f.cp_bits == pic16c84_cp ? ConfigLayout::pic16c84 : ConfigLayout::pic16f84;
}
