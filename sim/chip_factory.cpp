#include "sim/chip_factory.h"

#include "sim/eeprom24.h"
#include "sim/mm2_target.h"
#include "sim/pass_through_chip.h"
#include "sim/pic14.h"

namespace sim {

namespace {

constexpr BoardTime ns_per_us = 1000;

struct ChipRow {
    ChipKind kind;
    bool pic;
    PicVariant pic_variant;
    EepromVariant eeprom_variant;
};

// A PIC row's part is the board's (BoardConfig::pic); the pass-through PIC is a 16F84.
constexpr ChipRow chip_rows[] = {
    {ChipKind::pic, true, {}, {}},
    {ChipKind::c24c08, false, {}, EepromVariant::c24c08},
    {ChipKind::c24c16, false, {}, EepromVariant::c24c16},
    {ChipKind::c24c65, false, {}, EepromVariant::c24c65},
    {ChipKind::passthrough, true, PicVariant::pic16f84, EepromVariant::c24c16},
};

const ChipRow* row_of(ChipKind kind)
{
    for (const ChipRow& row : chip_rows)
        if (row.kind == kind)
            return &row;
    return nullptr;
}

BoardTime nanos(const std::optional<std::uint64_t>& us) { return us ? *us * ns_per_us : 0; }

// The board file's settings of a 24Cxx in the socket.
void apply_eeprom_settings(const BoardConfig& config, EepromConfig& e)
{
    e.bus_speed = config.i2c_speed;
    e.c24c08_ignores_a2 = config.a2_ignored;
    e.write_protect = config.write_protect;
    e.cache_window = config.cache_window;
    e.read_block_bits = config.read_block_bits;
    e.security_select = config.security_select;
}

// Worn cells must be cells of the chip in the socket (from 0x2000: up to its
// configuration words).
host::Status check_worn(const BoardConfig& config, const ChipRow& row)
{
    const PicVariantInfo* pic = pic_info(config.chip, config.pic);
    const unsigned last_config = pic && pic_family_info(pic->family).config2_mask ? 0x2008 : 0x2007;
    for (const WornCell& cell : config.worn) {
        bool fits = row.pic ? cell.address <= 0x1FFF || (cell.address >= 0x2000 && cell.address <= last_config)
                            : cell.address < eeprom_image_size(row.eeprom_variant);
        if (!fits)
            return host::Failure{1, "board file " + config.file + ": worn address " + std::to_string(cell.address) +
                                        " is not a cell of this chip"};
    }
    return {};
}

}  // namespace

const PicVariantInfo* pic_info(ChipKind kind, PicVariant part)
{
    const ChipRow* row = row_of(kind);
    if (!row || !row->pic)
        return nullptr;
    return &pic_variant_info(kind == ChipKind::pic ? part : row->pic_variant);
}

std::size_t image_size(ChipKind kind, PicVariant part)
{
    const ChipRow* row = row_of(kind);
    if (!row)
        return 0;
    return row->pic ? pic_image_size(pic_info(kind, part)->variant) : eeprom_image_size(row->eeprom_variant);
}

ImageFile::Eraser image_eraser(ChipKind kind, PicVariant part)
{
    if (const PicVariantInfo* pic = pic_info(kind, part))
        return [v = pic->variant](std::span<std::uint8_t> bytes) { erase_pic_image(bytes, v); };
    return [](std::span<std::uint8_t> bytes) { erase_eeprom_image(bytes); };
}

host::Result<std::unique_ptr<Chip>> make_chip(const BoardConfig& config, ImageFile& image, ImageFile* behind,
                                              WireLog* log)
{
    if (config.chip == ChipKind::mm2)
        return std::make_unique<Mm2Target>(config.mm2_cell, log);
    const ChipRow* row = row_of(config.chip);
    if (!row)
        return nullptr;
    if (host::Status worn = check_worn(config, *row); !worn)
        return worn.error();
    if (!row->pic) {
        EepromConfig e;
        e.variant = row->eeprom_variant;
        e.write_time_ns = nanos(config.write_time_us);
        e.worn = config.worn;
        apply_eeprom_settings(config, e);
        return std::make_unique<Eeprom24>(e, image.bytes(), log);
    }
    PicConfig p;
    p.variant = pic_info(config)->variant;
    p.program_time_ns = nanos(config.program_time_us);
    p.worn = config.worn;
    p.data_upper_bits = config.data_upper_bits;
    p.erase_data = config.erase_data;
    p.data_time_ns = nanos(config.data_time_us);
    p.vpp_rise_ns = config.vpp_rise_us * ns_per_us;
    p.cut_cycle = config.cut_cycle;
    p.protected_read = config.protected_read;
    p.ignore_command_top_bits = config.ignore_command_top_bits;
    p.data_address_mask = config.data_address_mask;
    p.device_revision = config.revision;
    if (config.chip == ChipKind::passthrough) {
        EepromConfig e;
        e.variant = EepromVariant::c24c16;
        e.write_time_ns = nanos(config.write_time_us);
        e.write_protect = config.write_protect;  // the WP pin of the 24C16 on the PIC's pins
        return std::make_unique<PassThroughChip>(p, image.bytes(), e, behind->bytes(), log);
    }
    auto pic = std::make_unique<Pic14>(p, image.bytes(), log);
    if (image.fresh()) {
        pic->set_calibration(config.osccal, config.bandgap);
        pic->set_calibration_word(config.calibration);
        if (config.protect)
            pic->set_code_protected();
    }
    return pic;
}

}  // namespace sim
