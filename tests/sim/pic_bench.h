// A simulated PIC in a socket with a host on its lines, for the tests of the
// PIC model: its image starts erased, and the helpers reach a cell the way the
// programs do (from a fresh entry, by Load Configuration and Increment Address).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "sim/pic14.h"
#include "tests/sim/pic_host.h"

namespace sim::test {

constexpr BoardTime ms = 1'000'000;
constexpr BoardTime us = 1'000;

constexpr std::uint16_t load_config = 0x00, load_program = 0x02, load_data = 0x03, read_program = 0x04,
                        read_data = 0x05, begin = 0x08, end_programming = 0x0A, begin_only = 0x18, bulk_program = 0x09,
                        bulk_data = 0x0B, setup_1 = 0x01, setup_2 = 0x07;
constexpr std::uint16_t config_address = 0x2007;

// A part in a socket with a host on its lines; the image starts erased.
struct Bench {
    explicit Bench(PicVariant v, PicConfig cfg = {}) : info(pic_variant_info(v)), image(pic_image_size(v))
    {
        cfg.variant = v;
        erase_pic_image(image, v);
        chip = std::make_unique<Pic14>(cfg, image, nullptr);
        host = std::make_unique<PicHost>(*chip);
    }
    void program(std::uint16_t code, std::uint16_t value, BoardTime wait = 20 * ms)
    {
        host->load(code, value);
        host->command(begin);
        host->wait(wait);
    }
    // Points the counter at `address` from a fresh entry.
    void go_to(std::uint16_t address)
    {
        host->enter();
        if (address >= 0x2000) {
            host->load(load_config, 0x3FFF);
            host->increment(address - 0x2000);
        } else {
            host->increment(address);
        }
    }
    std::uint16_t read_word(std::uint16_t address)
    {
        go_to(address);
        return host->read(read_program);
    }
    void write_config(std::uint16_t value)
    {
        go_to(config_address);
        program(load_program, value);
    }
    // A word stored behind the chip's back, as an earlier run would have left it.
    void poke_config(std::uint16_t w) { poke_word(info.program_words + 7, w); }
    void poke_word(std::size_t index, std::uint16_t w)
    {
        image[2 * index] = static_cast<std::uint8_t>(w);
        image[2 * index + 1] = static_cast<std::uint8_t>(w >> 8);
    }
    std::uint16_t stored_config() const { return chip->stored_word(config_address); }

    const PicVariantInfo& info;
    std::vector<std::uint8_t> image;
    std::unique_ptr<Pic14> chip;
    std::unique_ptr<PicHost> host;
};

}  // namespace sim::test
