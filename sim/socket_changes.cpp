#include "sim/socket_changes.h"

#include "sim/chip_factory.h"

namespace sim {

namespace {

constexpr BoardTime ns_per_ms = 1'000'000;

host::Result<SocketChanges::Fill> fill_for(const BoardConfig& config, const ChipChange& change, WireLog* log)
{
    SocketChanges::Fill fill;
    fill.at = change.time_ms * ns_per_ms;
    if (change.empty())
        return fill;
    BoardConfig chip = config;
    chip.chip = ChipKind::pic;
    chip.pic = change.part.value_or(config.pic);
    chip.image = change.image;
    auto image = ImageFile::open(chip.image, image_size(chip.chip, chip.pic), image_eraser(chip.chip, chip.pic));
    if (!image)
        return image.error();
    fill.image = std::move(*image);
    auto made = make_chip(chip, *fill.image, nullptr, log);
    if (!made)
        return made.error();
    fill.chip = std::move(*made);
    return fill;
}

}  // namespace

host::Result<SocketChanges> SocketChanges::prepare(const BoardConfig& config, WireLog* log)
{
    SocketChanges changes;
    for (const ChipChange& change : config.chip_changes) {
        auto fill = fill_for(config, change, log);
        if (!fill)
            return fill.error();
        changes.fills_.push_back(std::move(*fill));
    }
    return changes;
}

}  // namespace sim
