#include "sim/pass_through_chip.h"

namespace sim {

namespace {

// The loader's master steps 1 ns at a time, so that a transfer fits between two
// of the host's port accesses: its bus has no timing for the chip to check.
EepromConfig untimed(EepromConfig config)
{
    config.bus_speed.reset();
    return config;
}

}  // namespace

PassThroughChip::PassThroughChip(const PicConfig& pic, std::span<std::uint8_t> pic_image, const EepromConfig& eeprom,
                                 std::span<std::uint8_t> eeprom_image, WireLog* log)
    : pic_(pic, pic_image, log),
      eeprom_(untimed(eeprom), eeprom_image, log),
      bus_(eeprom_),
      loader_(eeprom_, bus_)
{}

void PassThroughChip::lines_changed(const Pins& before, const Pins& after, BoardTime t)
{
    // While the loader pulls the line, the wire says nothing of the host's level.
    const bool pulled = loader_.pulls_data_low();
    pic_.lines_changed(before, after, t);
    if (before.power != after.power) {
        bus_.at(t);
        bus_.power(after.power);  // the 24C16 shares the PIC's supply
    }
    if (runs(after) && !runs(before)) {
        host_data_ = after.data;
        loader_.start(t);
        return;
    }
    if (!runs(after)) {
        if (runs(before))
            loader_.halt();
        return;
    }
    // The clock edge sees the data line from before; then the data change.
    if (!before.clock && after.clock)
        loader_.clock_rose(t);
    if (before.clock && !after.clock)
        loader_.clock_fell(t);
    if (!pulled && after.data != host_data_) {
        host_data_ = after.data;
        loader_.host_data_changed(host_data_);
    }
}

void PassThroughChip::time_passed(BoardTime t)
{
    pic_.time_passed(t);
    eeprom_.time_passed(t);
}

}  // namespace sim
