// The chip model for a board's `chip` setting, over its image.
#pragma once

#include <cstddef>
#include <memory>

#include "host/result.h"
#include "sim/board_config.h"
#include "sim/chip.h"
#include "sim/image_file.h"
#include "sim/pic_variants.h"

namespace sim {

// The simulated PIC's row (`part` for a PIC kind); null for a chip that is no PIC.
const PicVariantInfo* pic_info(ChipKind kind, PicVariant part = PicVariant::pic16f84);
inline const PicVariantInfo* pic_info(const BoardConfig& config) { return pic_info(config.chip, config.pic); }

std::size_t image_size(ChipKind kind, PicVariant part = PicVariant::pic16f84);
ImageFile::Eraser image_eraser(ChipKind kind, PicVariant part = PicVariant::pic16f84);

// Null for `none`. `protect` applies to a fresh image only: a chip erased in an
// earlier run stays erased.
// `behind` is the image of the 24C16 behind a passthrough PIC (null otherwise).
// Worn cells that are no cells of the chip are refused (status 1).
host::Result<std::unique_ptr<Chip>> make_chip(const BoardConfig& config, ImageFile& image, ImageFile* behind,
                                              WireLog* log);

}  // namespace sim
