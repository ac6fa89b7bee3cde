#include "sim/pic14.h"

#include "sim/pic14_map.h"

namespace sim {

using namespace pic_map;

namespace {

constexpr unsigned spent_cell = ~0u;  // a worn cell's lost writes are all used up

}  // namespace

std::uint16_t Pic14::read_program_space() const
{
    if (in_config_space(pc_))
        return read_config_space();
    const std::uint16_t w = image_.program(program_index());
    if (!word_protected(program_index()))
        return w;
    if (config_.protected_read == ProtectedRead::scrambled && config_.variant == PicVariant::pic16c84) {
        const std::uint16_t s = (w ^ (w >> 7)) & 0x7F;
        return static_cast<std::uint16_t>(s | (s << 7));
    }
    return 0;
}

std::uint16_t Pic14::read_config_space() const
{
    if (pc_ == device_id_address && info_.device_id)
        return info_.device_id | (config_.device_revision & family_.revision_mask);
    if (pc_ == reserved_address || pc_ == reserved_address + 1)
        return family_.reserved[pc_ - reserved_address];
    if (pc_ == config_word_address)
        return stored_config() | info_.config_reads_one;
    if (pc_ == config2_address && family_.config2_mask)
        return image_.config(pc_ - config_base) & family_.config2_mask;
    if (pc_ == calibration_address && family_.calibration_word)
        return image_.config(pc_ - config_base);
    if (!is_id_or_config(pc_))
        return word_mask;
    return image_.config(pc_ - config_base);
}

// The cells from 0x2000 a programming command may write: the ID words, the
// configuration words (a factory calibration word is read-only).
bool Pic14::writable_config(std::uint16_t address) const
{
    return is_id_or_config(address) || (address == config2_address && family_.config2_mask != 0);
}

// Bits the part does not have read 0 even in an image edited by hand.
std::uint16_t Pic14::stored_config() const
{
    return image_.config(config_word_address - config_base) & info_.config_stored;
}

std::uint16_t Pic14::read_data_memory() const
{
    if (data_protected())
        return 0;
    const std::size_t j = data_index();
    const std::uint16_t byte = j < info_.data_bytes ? image_.data(j) : PicImage::erased_byte;
    return static_cast<std::uint16_t>(((config_.data_upper_bits & 0x3F) << 8) | byte);
}

// The first protected program word (program_words: none).
std::size_t Pic14::protected_from() const { return sim::protected_from(info_, stored_config()); }

bool Pic14::word_protected(std::size_t program_index) const { return program_index >= protected_from(); }

bool Pic14::code_protected() const { return protected_from() < info_.program_words; }

bool Pic14::data_protected() const
{
    return info_.cpd_bit ? (stored_config() & info_.cpd_bit) == 0 : code_protected();
}

std::size_t Pic14::program_index() const { return pc_ & (info_.program_words - 1); }

std::size_t Pic14::data_index() const
{
    return pc_ & (config_.data_address_mask ? config_.data_address_mask : info_.data_bytes - 1);
}

std::uint16_t Pic14::word_at_index(std::size_t index) const
{
    const std::size_t n = info_.program_words;
    return index < n ? image_.program(index) : image_.config(index - n);
}

void Pic14::set_word_at_index(std::size_t index, std::uint16_t w)
{
    const std::size_t n = info_.program_words;
    if (index < n)
        image_.set_program(index, w);
    else
        image_.set_config(index - n, w);
}

// A cell that loses only its first few writes counts them down in its row.
bool Pic14::loses_write(std::size_t index)
{
    for (WornCell& cell : config_.worn) {
        const std::size_t worn_index = in_config_space(cell.address)
                                           ? info_.program_words + (cell.address - config_base)
                                           : cell.address & (info_.program_words - 1);
        if (worn_index != index)
            continue;
        if (cell.lost_writes == 0)
            return true;  // worn for good
        if (cell.lost_writes == spent_cell)
            return false;
        cell.lost_writes = cell.lost_writes == 1 ? spent_cell : cell.lost_writes - 1;
        return true;
    }
    return false;
}

std::uint16_t Pic14::stored_word(std::uint16_t address) const
{
    if (in_config_space(address)) {
        const std::size_t k = (address - config_base) % image_.words_from_2000();
        return image_.config(k);
    }
    return image_.program(address & (info_.program_words - 1));
}

std::uint8_t Pic14::data_byte(std::size_t index) const { return image_.data(index % info_.data_bytes); }

}  // namespace sim
