// The memory of a PIC16x84 as it lies in the board's image file.
//
// Layout: the program words, then the words from 0x2000 (eight, 0x2000-0x2007,
// on the parts with one configuration word before the 16F87xA; ten, to 0x2009,
// on those from there on), then the data EEPROM bytes (64 on the 16x84, the
// part's size on the others). Words are little-endian and hold 14 bits. The view
// writes straight into the mapped file, so whatever was programmed survives the
// process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace sim {

class PicImage {
public:
    static constexpr std::size_t config_words = 8;  // 0x2000-0x2007 on the older parts
    static constexpr std::uint16_t erased_word = 0x3FFF;
    static constexpr std::uint8_t erased_byte = 0xFF;

    static constexpr std::size_t size(std::size_t program_words, std::size_t data_bytes,
                                      std::size_t words_from_2000 = config_words)
    {
        return 2 * (program_words + words_from_2000) + data_bytes;
    }

    PicImage(std::span<std::uint8_t> bytes, std::size_t program_words, std::size_t data_bytes,
             std::size_t words_from_2000 = config_words)
        : bytes_(bytes),
          program_words_(program_words),
          data_bytes_(data_bytes),
          config_words_(words_from_2000)
    {
    }

    std::size_t program_words() const { return program_words_; }
    std::size_t words_from_2000() const { return config_words_; }
    std::size_t data_bytes() const { return data_bytes_; }

    std::uint16_t program(std::size_t i) const { return word(i); }
    void set_program(std::size_t i, std::uint16_t w) { set_word(i, w); }

    std::uint16_t config(std::size_t k) const { return word(program_words_ + k); }
    void set_config(std::size_t k, std::uint16_t w) { set_word(program_words_ + k, w); }

    std::uint8_t data(std::size_t j) const { return bytes_[data_offset() + j]; }
    void set_data(std::size_t j, std::uint8_t b) { bytes_[data_offset() + j] = b; }

    void erase_program()
    {
        for (std::size_t i = 0; i < program_words_; ++i)
            set_program(i, erased_word);
    }
    static constexpr std::size_t id_words = 4;  // 0x2000-0x2003
    void erase_ids()
    {
        for (std::size_t k = 0; k < id_words; ++k)
            set_config(k, erased_word);
    }
    void erase_config()
    {
        for (std::size_t k = 0; k < config_words_; ++k)
            set_config(k, erased_word);
    }
    void erase_data()
    {
        for (std::size_t j = 0; j < data_bytes_; ++j)
            set_data(j, erased_byte);
    }
    void erase_all()
    {
        erase_program();
        erase_config();
        erase_data();
    }

private:
    std::size_t data_offset() const { return 2 * (program_words_ + config_words_); }

    // Reads mask to 14 bits too: an image edited by hand may carry junk up there.
    std::uint16_t word(std::size_t index) const
    {
        const std::size_t o = 2 * index;
        return static_cast<std::uint16_t>((bytes_[o] | (bytes_[o + 1] << 8)) & erased_word);
    }
    void set_word(std::size_t index, std::uint16_t w)
    {
        w &= erased_word;
        bytes_[2 * index] = static_cast<std::uint8_t>(w & 0xFF);
        bytes_[2 * index + 1] = static_cast<std::uint8_t>(w >> 8);
    }

    std::span<std::uint8_t> bytes_;
    std::size_t program_words_;
    std::size_t data_bytes_;
    std::size_t config_words_;
};

}  // namespace sim
