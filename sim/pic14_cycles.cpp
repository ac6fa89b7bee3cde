#include "sim/pic14.h"

#include "sim/pic14_map.h"

namespace sim {

using namespace pic_map;

void Pic14::start_cycle(Cycle c, BoardTime duration, BoardTime t)
{
    c.done_at = t + duration;
    cycle_ = c;
    settle(t);  // a zero-length cycle is done at once
}

void Pic14::settle(BoardTime t)
{
    if (cycle_.op == CycleOp::none || cycle_.external || t < cycle_.done_at)
        return;
    apply(cycle_);
    cycle_ = {};
}

void Pic14::apply(const Cycle& c)
{
    switch (c.op) {
    case CycleOp::write_word:
        if (!loses_write(c.index))
            set_word_at_index(c.index, c.value);
        break;
    case CycleOp::write_block:
        for (std::size_t i = 0; i < c.count; ++i)
            if (!(c.skip >> i & 1) && !loses_write(c.index + i))
                set_word_at_index(c.index + i, c.block[i]);
        break;
    case CycleOp::write_byte: image_.set_data(c.index, static_cast<std::uint8_t>(c.value)); break;
    case CycleOp::erase_cells:
        for (std::size_t i = 0; i < c.count; ++i)
            set_word_at_index(c.index + i, PicImage::erased_word);
        break;
    case CycleOp::erase_program: image_.erase_program(); break;
    case CycleOp::erase_program_config:
        image_.erase_program();
        erase_config_words();
        break;
    case CycleOp::erase_program_ids:
        image_.erase_program();
        image_.erase_ids();
        break;
    case CycleOp::erase_data: image_.erase_data(); break;
    case CycleOp::erase_code:
        image_.erase_program();
        erase_config(c.with_calibration);
        break;
    case CycleOp::erase_chip:
        image_.erase_program();
        image_.erase_data();
        erase_config(false);
        break;
    case CycleOp::none: break;
    }
}

// The words from 0x2000; a factory calibration word only when asked.
void Pic14::erase_config(bool with_calibration)
{
    const std::size_t cal = calibration_address - config_base;
    const std::uint16_t kept = family_.calibration_word ? image_.config(cal) : PicImage::erased_word;
    image_.erase_config();
    erase_config_words();
    if (family_.calibration_word && !with_calibration)
        image_.set_config(cal, kept);
}

// The erased configuration words hold only the bits the part keeps.
void Pic14::erase_config_words()
{
    image_.set_config(config_word_address - config_base, info_.config_stored);
    if (family_.config2_mask)
        image_.set_config(config2_address - config_base, family_.config2_mask);
}

// A clock edge: the next frame begins. It cuts a self-timed cycle short (settle()
// already finished one that was due); an externally timed one waits for its
// End Programming, which must not begin before the cycle's time is up.
void Pic14::frame_begins(BoardTime t)
{
    if (!cycle_.external) {
        abort_cycle();
        return;
    }
    if (!cycle_.ended) {
        cycle_.ended = true;
        cycle_.ended_at = t;
    }
}

void Pic14::abort_cycle()
{
    if (cycle_.op == CycleOp::none)
        return;
    if (config_.cut_cycle == CutCycle::erased && cycle_.erases_first) {
        if (cycle_.op == CycleOp::write_word)
            set_word_at_index(cycle_.index, PicImage::erased_word);
        if (cycle_.op == CycleOp::write_block)
            for (std::size_t i = 0; i < cycle_.count; ++i)
                if (!(cycle_.skip >> i & 1))
                    set_word_at_index(cycle_.index + i, PicImage::erased_word);
        if (cycle_.op == CycleOp::write_byte)
            image_.set_data(cycle_.index, PicImage::erased_byte);
    }
    cycle_ = {};
}

BoardTime Pic14::cycle_time(Latch kind) const
{
    if (kind == Latch::data)
        return config_.data_time_ns ? config_.data_time_ns : info_.data_cycle_ns;
    return config_.program_time_ns ? config_.program_time_ns : info_.cycle_ns;
}

BoardTime Pic14::program_only_time(Latch kind) const
{
    if (config_.program_only_time_ns)
        return config_.program_only_time_ns;
    return family_.program_only_ns ? family_.program_only_ns : cycle_time(kind) / 2;
}

BoardTime Pic14::erase_time() const { return config_.erase_time_ns ? config_.erase_time_ns : family_.erase_ns; }

BoardTime Pic14::disable_time() const { return config_.erase_time_ns ? config_.erase_time_ns : family_.disable_ns; }

}  // namespace sim
