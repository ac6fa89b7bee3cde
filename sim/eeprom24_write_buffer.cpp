#include "sim/eeprom24_write_buffer.h"

#include <algorithm>
#include <stdexcept>

namespace sim {

void WriteBuffer::open(std::size_t base, std::size_t start, std::size_t window, std::size_t array_size)
{
    if (window == 0 || window > max_window)
        throw std::invalid_argument("write window must hold 1 to 64 bytes");
    base_ = base;
    window_ = window;
    array_size_ = array_size;
    index_ = (start + array_size - base) % array_size % window;
    filled_ = 0;
}

std::size_t WriteBuffer::put(std::uint8_t value)
{
    const std::size_t at = index_;
    bytes_[at] = value;
    filled_ |= std::uint64_t{1} << at;
    index_ = (index_ + 1) % window_;
    return address_of(at);
}

std::size_t WriteBuffer::pages_touched(std::size_t page) const
{
    // A window spans at most nine pages (64 unaligned bytes over 8-byte pages).
    std::array<std::size_t, max_window> seen{};
    std::size_t count = 0;
    for (std::size_t i = 0; i < window_; ++i) {
        if (!is_filled(i))
            continue;
        const std::size_t p = address_of(i) / page;
        if (std::find(seen.begin(), seen.begin() + count, p) == seen.begin() + count)
            seen[count++] = p;
    }
    return count;
}

void WriteBuffer::commit(std::span<std::uint8_t> array) const
{
    for (std::size_t i = 0; i < window_; ++i)
        if (is_filled(i))
            array[address_of(i)] = bytes_[i];
}

}  // namespace sim
