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
    row_erase = 0x11,
    end_programming_17 = 0x17,
    begin_programming_only = 0x18,
    chip_erase = 0x1F,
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
        if (setup == EraseSetup::armed && knows_command(family_, static_cast<std::uint16_t>(Cmd::erase_setup_1)) &&
            (pc_ == config_word_address || (family_.data_disable && latch_kind_ == Latch::data)))
            erase_whole_chip(t);
        else
            begin_programming(false, t);
        break;
    case Cmd::begin_programming_only: begin_programming(true, t); break;
    case Cmd::bulk_erase_program: bulk_erase_command(BulkErase::program, t); break;
    case Cmd::bulk_erase_data: bulk_erase_command(BulkErase::data, t); break;
    case Cmd::chip_erase: chip_erase(t); break;
    case Cmd::row_erase: row_erase(t); break;
    default: break;  // 0x01, 0x07 only count as a pair; End Programming ended the cycle above
    }
}

// An externally timed cycle programs its cell only when End Programming is the
// next command and the cycle had its time before that command's frame began.
void Pic14::end_external_cycle(std::uint16_t code)
{
    if (cycle_.op == CycleOp::none || !cycle_.external)
        return;
    const bool in_time = cycle_.ended && cycle_.ended_at >= cycle_.done_at;
    if (code == family_.end_code && knows_command(family_, code) && in_time)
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
void Pic14::begin_programming(bool program_only, BoardTime t)
{
    if (latch_kind_ == Latch::none)
        return;
    const Latch kind = latch_kind_;
    latch_kind_ = Latch::none;
    if (!program_only || family_.program_only_runs_erase) {
        if (start_bulk_erase(t))
            return;
    }
    bulk_erase_ = BulkErase::none;
    start_write(plan_write(program_only, kind), kind, t);
}

// What the family's 0x08 or 0x18 does to the cells of this load.
Pic14::Write Pic14::plan_write(bool program_only, Latch kind) const
{
    if (program_only) {
        return {.external = family_.program_only == ProgramOnly::external, .duration = program_only_time(kind)};
    }
    switch (family_.begin) {
    case BeginCycle::program_only:
        return {.erase_first = kind == Latch::data, .duration = cycle_time(kind)};
    case BeginCycle::erase:
        return {.erase_first = true, .erase_only = true, .external = true, .duration = cycle_time(kind)};
    case BeginCycle::erase_write: break;
    }
    return {.erase_first = true, .duration = cycle_time(kind)};
}

// The code-protection disable: needs its load like any Begin Programming. On the
// families that erase their data EEPROM by it, a data load picks that erase.
void Pic14::erase_whole_chip(BoardTime t)
{
    if (latch_kind_ == Latch::none)
        return;
    const bool data_load = latch_kind_ == Latch::data;
    latch_kind_ = Latch::none;
    bulk_erase_ = BulkErase::none;
    if (family_.data_disable && data_load) {
        start_cycle({.op = CycleOp::erase_data}, disable_time(), t);
        return;
    }
    const bool data_too = config_.erase_data == EraseData::always || code_protected() || data_protected();
    start_cycle({.op = data_too ? CycleOp::erase_chip : CycleOp::erase_code}, disable_time(), t);
}

// Chip Erase: after a load, everything but a factory word goes, protected or not.
void Pic14::chip_erase(BoardTime t)
{
    if (latch_kind_ == Latch::none)
        return;
    latch_kind_ = Latch::none;
    bulk_erase_ = BulkErase::none;
    start_cycle({.op = CycleOp::erase_chip}, family_.chip_erase_ns, t);
}

// Row Erase, self-timed like the bulk erases: the row of program memory that
// holds the PC, or the ID words with the PC on them; refused while protected.
void Pic14::row_erase(BoardTime t)
{
    if (code_protected())
        return;
    if (!in_config_space(pc_)) {
        const std::size_t row = program_index() & ~(row_erase_words - 1);
        start_cycle({.op = CycleOp::erase_cells, .index = row, .count = row_erase_words}, erase_time(), t);
    } else if (pc_ < config_base + id_row_words) {
        start_cycle({.op = CycleOp::erase_cells, .index = info_.program_words, .count = id_row_words}, erase_time(), t);
    }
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
// configuration space is its way out of protection. Run by an erase-only Begin
// Programming, the erase lasts until End Programming.
void Pic14::run_bulk_erase(BulkErase which, BoardTime t)
{
    const bool external = family_.bulk_erase == BulkEraseStart::on_begin && family_.begin == BeginCycle::erase;
    if (which == BulkErase::data) {
        if (!data_protected())
            start_cycle({.op = CycleOp::erase_data, .external = external}, erase_time(), t);
        return;
    }
    const CycleOp op = program_erase_op();
    const bool unprotects = op == CycleOp::erase_code && family_.config_erase_unprotects;
    if (!code_protected() || unprotects)
        start_cycle({.op = op, .with_calibration = pc_ == calibration_address, .external = external}, erase_time(), t);
}

// With the counter in the configuration space the ID words go too (and, after
// the 16x84, the configuration word).
Pic14::CycleOp Pic14::program_erase_op() const
{
    if (!in_config_space(pc_))
        return family_.program_erase == ProgramErase::with_config ? CycleOp::erase_program_config
                                                                  : CycleOp::erase_program;
    return family_.family == PicFamily::x84 || family_.family == PicFamily::x84a ? CycleOp::erase_program_ids
                                                                                : CycleOp::erase_code;
}

void Pic14::start_write(const Write& w, Latch kind, BoardTime t)
{
    if (kind == Latch::data)
        start_data_write(w, t);
    else if (in_config_space(pc_))
        start_config_write(w, t);
    else if (info_.latches > 1 && !w.erase_only)
        start_block_write(w, t);
    else
        start_program_write(w, t);
}

// The programmer cannot reach a protected chip's data EEPROM (its program still can).
void Pic14::start_data_write(const Write& w, BoardTime t)
{
    const std::size_t j = data_index();
    if (j >= info_.data_bytes || data_protected())
        return;
    const auto byte = static_cast<std::uint8_t>(latch_ & 0xFF);
    const std::uint16_t value = w.erase_only    ? PicImage::erased_byte
                                : w.erase_first ? byte
                                                : (image_.data(j) & byte);
    start_cycle({.op = CycleOp::write_byte,
                 .index = j,
                 .value = value,
                 .erases_first = w.erase_first && !w.erase_only,
                 .external = w.external},
                w.duration, t);
}

// One word at the PC; an erase-only command takes the row that holds it.
void Pic14::start_program_write(const Write& w, BoardTime t)
{
    const std::size_t index = program_index();
    if (w.erase_only) {
        const std::size_t row = index & ~(erase_row_words - 1);
        if (!code_protected())
            start_cycle({.op = CycleOp::erase_cells, .index = row, .count = erase_row_words, .external = true},
                        w.duration, t);
        return;
    }
    if (word_protected(index))
        return;
    const std::uint16_t value = w.erase_first ? latch_ : (image_.program(index) & latch_);
    start_word_write(index, value, w, t);
}

// The block of latches is written whole, and only from its last word: the
// latches a host did not load hold what they held last.
void Pic14::start_block_write(const Write& w, BoardTime t)
{
    const std::size_t n = info_.latches;
    if ((pc_ & (n - 1)) != n - 1)
        return;
    Cycle c{.op = CycleOp::write_block,
            .index = program_index() & ~(n - 1),
            .count = n,
            .erases_first = w.erase_first,
            .external = w.external};
    for (std::size_t i = 0; i < n; ++i) {
        if (word_protected(c.index + i))
            c.skip |= 1u << i;
        c.block[i] = w.erase_first ? latches_[i] : (image_.program(c.index + i) & latches_[i]);
    }
    if (c.skip == (1u << n) - 1)
        return;
    start_cycle(c, w.duration, t);
}

// The words from 0x2000 are written one at a time; an erase-only command takes
// the ID words. A protected chip keeps its configuration word: only an erase
// unprotects.
void Pic14::start_config_write(const Write& w, BoardTime t)
{
    if (w.erase_only) {
        if (!code_protected())
            start_cycle(
                {.op = CycleOp::erase_cells, .index = info_.program_words, .count = id_row_words, .external = true},
                w.duration, t);
        return;
    }
    if (!writable_config(pc_) || (pc_ == config_word_address && (code_protected() || data_protected())))
        return;
    const std::size_t index = info_.program_words + (pc_ - config_base);
    std::uint16_t value = w.erase_first ? latch_ : (word_at_index(index) & latch_);
    if (pc_ == config_word_address)
        value &= info_.config_stored;
    if (pc_ == config2_address)
        value &= family_.config2_mask;
    start_word_write(index, value, w, t);
}

// One word's cycle, as the write says it runs.
void Pic14::start_word_write(std::size_t index, std::uint16_t value, const Write& w, BoardTime t)
{
    start_cycle({.op = CycleOp::write_word,
                 .index = index,
                 .value = value,
                 .erases_first = w.erase_first,
                 .external = w.external},
                w.duration, t);
}

}  // namespace sim
