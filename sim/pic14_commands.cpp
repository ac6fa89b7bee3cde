#include "sim/pic14.h"

#include "sim/pic14_map.h"

namespace sim {

using namespace pic_map;

namespace {

// Command codes, as decoded.
enum class Cmd : std::uint16_t {
    load_config = 0x00,
    erase_setup_1 = 0x01,
    load_program = 0x02,
    load_data = 0x03,
    read_program = 0x04,
    read_data = 0x05,
    increment = 0x06,
    erase_setup_2 = 0x07,
    begin_programming = 0x08,
    bulk_erase_program = 0x09,
    end_programming = 0x0A,
    bulk_erase_data = 0x0B,
    begin_programming_only = 0x18,
};

}  // namespace

std::uint16_t Pic14::decode(std::uint16_t raw) const
{
    if (!config_.ignore_command_top_bits)
        return raw;
    return raw & (family_.program_only != ProgramOnly::none ? 0x1F : 0x0F);
}

// Codes the family does not know are ignored; they still break the erase setup.
void Pic14::run_command(std::uint16_t raw, BoardTime t)
{
    log(WireEvent::Kind::pic_command, t, raw);
    const std::uint16_t code = decode(raw);
    const EraseSetup setup = erase_setup_;
    track_erase_setup(code);
    end_external_cycle(code);
    if (!knows_command(family_, code))
        return;
    switch (static_cast<Cmd>(code)) {
    case Cmd::load_config:
        pc_ = config_base;
        load_kind_ = Latch::program;
        frame_ = Frame::load;
        break;
    case Cmd::load_program:
        load_kind_ = Latch::program;
        frame_ = Frame::load;
        break;
    case Cmd::load_data:
        load_kind_ = Latch::data;
        frame_ = Frame::load;
        break;
    case Cmd::read_program:
        out_word_ = read_program_space();
        frame_ = Frame::read;
        break;
    case Cmd::read_data:
        out_word_ = read_data_memory();
        frame_ = Frame::read;
        break;
    case Cmd::increment: increment_pc(); break;
    case Cmd::begin_programming:
        if (setup == EraseSetup::armed && pc_ == config_word_address &&
            knows_command(family_, static_cast<std::uint16_t>(Cmd::erase_setup_1)))
            erase_whole_chip(t);
        else
            begin_programming(true, t);
        break;
    case Cmd::begin_programming_only: begin_programming(false, t); break;
    case Cmd::bulk_erase_program: bulk_erase_command(BulkErase::program, t); break;
    case Cmd::bulk_erase_data: bulk_erase_command(BulkErase::data, t); break;
    default: break;  // 0x01, 0x07 only count as a pair; 0x0A ended the cycle above
    }
}

// An externally timed cycle programs its cell only when End Programming is the
// next command and the cycle had its time before that command's frame began.
void Pic14::end_external_cycle(std::uint16_t code)
{
    if (cycle_.op == CycleOp::none || !cycle_.external)
        return;
    const bool in_time = cycle_.ended && cycle_.ended_at >= cycle_.done_at;
    if (code == static_cast<std::uint16_t>(Cmd::end_programming) && knows_command(family_, code) && in_time)
        apply(cycle_);
    cycle_ = {};
}

void Pic14::bulk_erase_command(BulkErase which, BoardTime t)
{
    if (family_.bulk_erase == BulkEraseStart::on_begin)
        bulk_erase_ = which;
    else
        run_bulk_erase(which, t);
}

// The whole-chip erase needs 0x01 and 0x07 right before Begin Programming;
// any other command in between breaks the sequence.
void Pic14::track_erase_setup(std::uint16_t code)
{
    if (code == static_cast<std::uint16_t>(Cmd::erase_setup_1))
        erase_setup_ = EraseSetup::got_01;
    else if (code == static_cast<std::uint16_t>(Cmd::erase_setup_2) && erase_setup_ == EraseSetup::got_01)
        erase_setup_ = EraseSetup::armed;
    else
        erase_setup_ = EraseSetup::none;
}

void Pic14::increment_pc()
{
    // Program space wraps 0x1FFF -> 0; configuration space stays in 0x2000-0x3FFF.
    pc_ = static_cast<std::uint16_t>((pc_ & config_base) | ((pc_ + 1) & (config_base - 1)));
}

// Every Begin Programming uses up one load; without a fresh one it does nothing.
void Pic14::begin_programming(bool erase_first, BoardTime t)
{
    if (latch_kind_ == Latch::none)
        return;
    const Latch kind = latch_kind_;
    latch_kind_ = Latch::none;
    if (erase_first || family_.program_only_runs_erase) {
        if (start_bulk_erase(t))
            return;
    }
    bulk_erase_ = BulkErase::none;
    start_write(erase_first, kind, t);
}

// The code-protection disable: needs its load like any Begin Programming.
void Pic14::erase_whole_chip(BoardTime t)
{
    if (latch_kind_ == Latch::none)
        return;
    latch_kind_ = Latch::none;
    bulk_erase_ = BulkErase::none;
    const bool data_too = config_.erase_data == EraseData::always || code_protected() || data_protected();
    start_cycle({.op = data_too ? CycleOp::erase_chip : CycleOp::erase_code}, disable_time(), t);
}

// On the families whose bulk erase command only selects the erase, the next
// Begin Programming runs it.
bool Pic14::start_bulk_erase(BoardTime t)
{
    const BulkErase which = bulk_erase_;
    bulk_erase_ = BulkErase::none;
    if (which == BulkErase::none)
        return false;
    run_bulk_erase(which, t);
    return true;
}

// A protected part refuses the erase, except where the family's erase from the
// configuration space is its way out of protection.
void Pic14::run_bulk_erase(BulkErase which, BoardTime t)
{
    if (which == BulkErase::data) {
        if (!data_protected())
            start_cycle({.op = CycleOp::erase_data}, erase_time(), t);
        return;
    }
    const CycleOp op = program_erase_op();
    const bool unprotects = op == CycleOp::erase_code && family_.config_erase_unprotects;
    if (!code_protected() || unprotects)
        start_cycle({.op = op}, erase_time(), t);
}

// With the counter in the configuration space the ID words go too (and, after
// the 16x84, the configuration word).
Pic14::CycleOp Pic14::program_erase_op() const
{
    if (!in_config_space(pc_))
        return CycleOp::erase_program;
    return family_.family == PicFamily::x84 || family_.family == PicFamily::x84a ? CycleOp::erase_program_ids
                                                                                : CycleOp::erase_code;
}

void Pic14::start_write(bool erase_first, Latch kind, BoardTime t)
{
    const BoardTime duration = erase_first ? cycle_time(kind) : program_only_time(kind);
    const bool external = !erase_first && family_.program_only == ProgramOnly::external;
    if (kind == Latch::data) {
        // The programmer cannot reach a protected chip's data EEPROM (its program still can).
        const std::size_t j = data_index();
        if (j >= info_.data_bytes || data_protected())
            return;
        const auto byte = static_cast<std::uint8_t>(latch_ & 0xFF);
        const std::uint16_t value = erase_first ? byte : (image_.data(j) & byte);
        start_cycle(
            {.op = CycleOp::write_byte, .index = j, .value = value, .erases_first = erase_first, .external = external},
            duration, t);
        return;
    }
    std::size_t index = 0;
    if (!in_config_space(pc_)) {
        if (word_protected(program_index()))
            return;
        index = program_index();
    } else {
        // A protected chip keeps its configuration word: only an erase unprotects.
        if (!is_stored_config(pc_) || (pc_ == config_word_address && (code_protected() || data_protected())))
            return;
        index = info_.program_words + (pc_ - config_base);
    }
    std::uint16_t value = erase_first ? latch_ : (word_at_index(index) & latch_);
    if (pc_ == config_word_address)
        value &= info_.config_stored;
    start_cycle(
        {.op = CycleOp::write_word, .index = index, .value = value, .erases_first = erase_first, .external = external},
        duration, t);
}

}  // namespace sim
