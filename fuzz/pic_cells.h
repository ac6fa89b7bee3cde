// A 16F84's cells as its image holds them, by PIC address (program words, 0x2000-
// 0x2007, 0x2100 + data byte), and the check that a loader changed only cells its
// input names, to values the input gives them.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <vector>

namespace fuzz {

struct PicCell {
    std::size_t offset;  // in the image
    bool byte;           // a data EEPROM byte; otherwise a 14-bit word
};

// The cell at a PIC address, or none (outside the chip).
std::optional<PicCell> pic_cell(unsigned address);
// What the cell holds, masked as the chip reads it (14 bits, 8 bits).
unsigned cell_value(std::span<const std::uint8_t> image, const PicCell& cell);
// Every PIC address that has a cell, in order.
const std::vector<unsigned>& pic_addresses();

// The values an input gives each cell, in the order it gives them.
class NamedCells {
public:
    // `programmed`: the loader programs this value in input order (a program word
    // or data byte of a block it takes), so the last one must stick.
    void add(unsigned address, unsigned value, bool programmed)
    {
        values_[address].push_back(value);
        if (programmed)
            last_programmed_[address] = value;
    }
    // Each cell that differs between `before` and `after` must be named and hold
    // one of its values; each cell programmed must hold its last value (ID words
    // and the configuration word may keep the chip's own). A finding otherwise.
    void check(std::span<const std::uint8_t> before, std::span<const std::uint8_t> after) const;

private:
    std::map<unsigned, std::vector<unsigned>> values_;
    std::map<unsigned, unsigned> last_programmed_;
};

}  // namespace fuzz
