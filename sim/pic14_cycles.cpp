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
    case CycleOp::write_byte: image_.set_data(c.index, static_cast<std::uint8_t>(c.value)); break;
    case CycleOp::erase_program: image_.erase_program(); break;
    case CycleOp::erase_program_ids:
        image_.erase_program();
        image_.erase_ids();
        break;
    case CycleOp::erase_data: image_.erase_data(); break;
    case CycleOp::erase_code:
        image_.erase_program();
        erase_config();
        break;
    case CycleOp::erase_chip:
        image_.erase_all();
        erase_config();
        break;
    case CycleOp::none: break;
    }
}

// The erased configuration word holds only the bits the part keeps.
void Pic14::erase_config()
{
    image_.erase_config();
    image_.set_config(config_word_address - config_base, info_.config_stored);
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
