// The bytes of one page write, held until the write cycle puts them into the array.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace sim {

class WriteBuffer {
public:
    static constexpr std::size_t max_window = 64;  // the 24C65's cache, the largest

    // A window of `window` bytes whose first byte is at `base` (addresses wrap at
    // `array_size`); the first byte received goes to `start`, which lies in it.
    void open(std::size_t base, std::size_t start, std::size_t window, std::size_t array_size);
    void clear() { filled_ = 0; }
    bool empty() const { return filled_ == 0; }

    // Stores a byte at the current place and advances inside the window, wrapping
    // to its start. Returns the address the byte went to.
    std::size_t put(std::uint8_t value);
    std::size_t next_address() const { return address_of(index_); }

    // How many distinct `page`-byte pages of the array the held bytes touch.
    std::size_t pages_touched(std::size_t page) const;

    // Writes the held bytes; the window's other bytes keep their content.
    void commit(std::span<std::uint8_t> array) const;

private:
    std::size_t address_of(std::size_t index) const { return (base_ + index) % array_size_; }
    bool is_filled(std::size_t index) const { return (filled_ >> index) & 1U; }

    std::array<std::uint8_t, max_window> bytes_{};
    std::uint64_t filled_ = 0;  // one bit per window byte that was received
    std::size_t base_ = 0;
    std::size_t index_ = 0;
    std::size_t window_ = 1;
    std::size_t array_size_ = 1;
};

}  // namespace sim
