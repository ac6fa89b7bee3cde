// A PIC16F84 that runs the pass-through loader, with a 24C16 on its own pins.
// In programming mode it is a plain PIC; powered with MCLR inactive (the board
// pulls MCLR up to the supply) it runs the loader.
#pragma once

#include <algorithm>
#include <span>

#include "sim/chip_bus_master.h"
#include "sim/eeprom24.h"
#include "sim/pass_through_loader.h"
#include "sim/pic14.h"

namespace sim {

class PassThroughChip : public Chip {
public:
    PassThroughChip(const PicConfig& pic, std::span<std::uint8_t> pic_image, const EepromConfig& eeprom,
                    std::span<std::uint8_t> eeprom_image, WireLog* log);

    void lines_changed(const Pins& before, const Pins& after, BoardTime t) override;
    bool pulls_data_low() const override { return pic_.pulls_data_low() || loader_.pulls_data_low(); }
    void time_passed(BoardTime t) override;
    BoardTime busy_until() const override { return std::max(pic_.busy_until(), eeprom_.busy_until()); }

    Pic14& pic() { return pic_; }
    Eeprom24& eeprom() { return eeprom_; }
    const PassThroughLoader& loader() const { return loader_; }

private:
    static bool runs(const Pins& p) { return p.power && !p.vpp; }

    Pic14 pic_;
    Eeprom24 eeprom_;
    ChipBusMaster bus_;
    PassThroughLoader loader_;
    bool host_data_ = true;  // what the host drives, as far as the loader can tell
};

}  // namespace sim
