#include "sim/pic16x84.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace sim {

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
    bulk_erase_data = 0x0B,
    begin_programming_only = 0x18,
};

constexpr std::uint16_t word_mask = 0x3FFF;
constexpr std::uint16_t config_base = 0x2000;
constexpr std::uint16_t config_word_address = 0x2007;
constexpr std::uint16_t device_id_address = 0x2006;
constexpr std::uint16_t device_id_base = 0x0560;
constexpr BoardTime default_erase_ns = 10'000'000;

// Clock and data must stay low 5 us once Vpp has arrived (the board's rise time
// after the MCLR write): an edge sooner is no safe entry, and the chip is taken
// not to have entered programming mode.
constexpr BoardTime entry_hold_ns = 5'000;

constexpr unsigned spent_cell = ~0u;  // a worn cell's lost writes are all used up

constexpr int command_clocks = 6;
constexpr int data_clocks = 16;
constexpr int first_data_clock = 2;  // clock 1 is the start bit
constexpr int last_data_clock = 15;  // clock 16 is the stop bit

bool in_config_space(std::uint16_t pc) { return pc >= config_base; }

// 0x2004-0x2006 are not cells (the 16F84A's 0x2006 is computed), nor is
// anything past the configuration word.
bool is_stored_config(std::uint16_t address) { return address <= config_base + 3 || address == config_word_address; }

}  // namespace

std::size_t pic_image_size(PicVariant v) { return PicImage::size(pic_variant_info(v).program_words); }

void erase_pic_image(std::span<std::uint8_t> storage, PicVariant v)
{
    if (storage.size() < pic_image_size(v))
        throw std::invalid_argument("PIC image too small to erase");
    PicImage(storage, pic_variant_info(v).program_words).erase_all();
}

Pic16x84::Pic16x84(const PicConfig& config, std::span<std::uint8_t> storage, WireLog* log)
    : config_(config),
      info_(pic_variant_info(config.variant)),
      image_(storage, info_.program_words),
      log_(log)
{
    if (storage.size() < pic_image_size(config.variant))
        throw std::invalid_argument("PIC image holds " + std::to_string(storage.size()) + " bytes, the chip needs " +
                                    std::to_string(pic_image_size(config.variant)));
}

void Pic16x84::set_code_protected()
{
    const std::size_t k = config_word_address - config_base;
    image_.set_config(k, image_.config(k) & static_cast<std::uint16_t>(~info_.cp_bits));
}

bool Pic16x84::code_protected() const
{
    const std::uint16_t cfg = image_.config(config_word_address - config_base);
    return (cfg & info_.cp_bits) == 0;
}

// ---- lines ----

void Pic16x84::lines_changed(const Pins& before, const Pins& after, BoardTime t)
{
    settle(t);
    if (in_mode_) {
        if (!after.power || !after.vpp || breaks_entry_hold(after, t)) {
            leave_mode();
            return;
        }
    } else {
        if (enters_mode(before, after))
            enter_mode(t);
        // Edges in the entry write itself belong to no frame.
        return;
    }
    if (before.clock == after.clock)
        return;     // e.g. only our own pull moved the wire
    abort_cycle();  // settle() already finished a cycle that was due
    if (after.clock)
        on_rising_edge(t);
    else
        on_falling_edge(before.data, t);  // data written with the edge misses its setup time
}

bool Pic16x84::pulls_data_low() const { return in_mode_ && driving_ && !drive_bit_; }

void Pic16x84::time_passed(BoardTime t) { settle(t); }

BoardTime Pic16x84::busy_until() const
{
    BoardTime cycle_end = cycle_.op == CycleOp::none ? 0 : cycle_.done_at;
    BoardTime hold_end = in_mode_ ? vpp_at_ + entry_hold_ns : 0;
    return std::max(cycle_end, hold_end);
}

// Clock and data must be low before and after the Vpp rise: a change written
// together with it misses the setup time. Supply may rise in the same write.
bool Pic16x84::enters_mode(const Pins& before, const Pins& after)
{
    const bool vpp_rises = !before.vpp && after.vpp;
    const bool lines_low = !before.clock && !before.data && !after.clock && !after.data;
    return vpp_rises && after.power && lines_low;
}

void Pic16x84::enter_mode(BoardTime t)
{
    leave_mode();
    in_mode_ = true;
    vpp_at_ = t + config_.vpp_rise_ns;
}

bool Pic16x84::breaks_entry_hold(const Pins& after, BoardTime t) const
{
    return (after.clock || after.data) && t < vpp_at_ + entry_hold_ns;
}

// MCLR low and power-down both reset the programming logic: an unfinished
// cycle is lost and nothing volatile is kept.
void Pic16x84::leave_mode()
{
    abort_cycle();
    in_mode_ = false;
    pc_ = 0;
    latch_ = 0;
    latch_kind_ = Latch::none;
    erase_setup_ = EraseSetup::none;
    bulk_erase_ = BulkErase::none;
    frame_ = Frame::command;
    load_kind_ = Latch::none;
    clocks_ = 0;
    shift_ = 0;
    driving_ = false;
    drive_bit_ = true;
}

// ---- frames ----

void Pic16x84::on_rising_edge(BoardTime t)
{
    if (frame_ != Frame::read)
        return;
    const int clock = clocks_ + 1;
    if (clock == first_data_clock) {
        driving_ = true;
        log(WireEvent::Kind::pic_read, t, out_word_);
    }
    if (clock >= first_data_clock && clock <= last_data_clock)
        drive_bit_ = (out_word_ >> (clock - first_data_clock)) & 1;
    if (clock == data_clocks)
        driving_ = false;
}

void Pic16x84::on_falling_edge(bool bit, BoardTime t)
{
    ++clocks_;
    switch (frame_) {
    case Frame::command: on_command_bit(bit, t); break;
    case Frame::load: on_load_bit(bit, t); break;
    case Frame::read: on_read_clock_end(); break;
    }
}

void Pic16x84::on_command_bit(bool bit, BoardTime t)
{
    shift_ |= static_cast<std::uint16_t>(bit) << (clocks_ - 1);
    if (clocks_ < command_clocks)
        return;
    const std::uint16_t raw = shift_;
    clocks_ = 0;
    shift_ = 0;
    run_command(raw, t);
}

void Pic16x84::on_load_bit(bool bit, BoardTime t)
{
    if (clocks_ >= first_data_clock && clocks_ <= last_data_clock)
        shift_ |= static_cast<std::uint16_t>(bit) << (clocks_ - first_data_clock);
    if (clocks_ < data_clocks)
        return;
    latch_ = shift_ & word_mask;
    latch_kind_ = load_kind_;
    log(WireEvent::Kind::pic_load, t, latch_);
    frame_ = Frame::command;
    clocks_ = 0;
    shift_ = 0;
}

void Pic16x84::on_read_clock_end()
{
    if (clocks_ < data_clocks)
        return;
    driving_ = false;
    drive_bit_ = true;
    frame_ = Frame::command;
    clocks_ = 0;
}

// ---- commands ----

std::uint16_t Pic16x84::decode(std::uint16_t raw) const
{
    if (!config_.ignore_command_top_bits)
        return raw;
    return raw & (info_.has_program_only ? 0x1F : 0x0F);
}

void Pic16x84::run_command(std::uint16_t raw, BoardTime t)
{
    log(WireEvent::Kind::pic_command, t, raw);
    const std::uint16_t code = decode(raw);
    const EraseSetup setup = erase_setup_;
    track_erase_setup(code);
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
        if (setup == EraseSetup::armed && pc_ == config_word_address)
            erase_whole_chip(t);
        else
            begin_programming(true, t);
        break;
    case Cmd::begin_programming_only:
        if (info_.has_program_only)
            begin_programming(false, t);
        break;
    case Cmd::bulk_erase_program: bulk_erase_ = BulkErase::program; break;
    case Cmd::bulk_erase_data: bulk_erase_ = BulkErase::data; break;
    default: break;  // 0x01, 0x07 only count as a pair; other codes mean nothing
    }
}

// The whole-chip erase needs 0x01 and 0x07 right before Begin Programming;
// any other command in between breaks the sequence.
void Pic16x84::track_erase_setup(std::uint16_t code)
{
    if (code == static_cast<std::uint16_t>(Cmd::erase_setup_1))
        erase_setup_ = EraseSetup::got_01;
    else if (code == static_cast<std::uint16_t>(Cmd::erase_setup_2) && erase_setup_ == EraseSetup::got_01)
        erase_setup_ = EraseSetup::armed;
    else
        erase_setup_ = EraseSetup::none;
}

void Pic16x84::increment_pc()
{
    // Program space wraps 0x1FFF -> 0; configuration space stays in 0x2000-0x3FFF.
    pc_ = static_cast<std::uint16_t>((pc_ & config_base) | ((pc_ + 1) & (config_base - 1)));
}

// Every Begin Programming uses up one load; without a fresh one it does nothing.
void Pic16x84::begin_programming(bool erase_first, BoardTime t)
{
    if (latch_kind_ == Latch::none)
        return;
    const Latch kind = latch_kind_;
    latch_kind_ = Latch::none;
    if (start_bulk_erase(t))
        return;
    start_write(erase_first, kind, t);
}

// The code-protection disable: needs its load like any Begin Programming.
void Pic16x84::erase_whole_chip(BoardTime t)
{
    if (latch_kind_ == Latch::none)
        return;
    latch_kind_ = Latch::none;
    bulk_erase_ = BulkErase::none;
    const bool data_too = config_.erase_data == EraseData::always || code_protected();
    start_cycle({.op = data_too ? CycleOp::erase_chip : CycleOp::erase_code}, erase_time(), t);
}

// A bulk erase command only selects the erase; the next Begin Programming runs it.
bool Pic16x84::start_bulk_erase(BoardTime t)
{
    const BulkErase which = bulk_erase_;
    bulk_erase_ = BulkErase::none;
    if (which == BulkErase::data) {
        if (!code_protected())
            start_cycle({.op = CycleOp::erase_data}, erase_time(), t);
        return true;
    }
    if (which == BulkErase::program) {
        // With the counter in the configuration space the ID words go too.
        const CycleOp op = in_config_space(pc_) ? CycleOp::erase_program_ids : CycleOp::erase_program;
        if (!code_protected())
            start_cycle({.op = op}, erase_time(), t);
        return true;
    }
    return false;
}

void Pic16x84::start_write(bool erase_first, Latch kind, BoardTime t)
{
    const BoardTime duration = erase_first ? cycle_time(kind) : program_only_time(kind);
    if (kind == Latch::data) {
        // The programmer cannot reach a protected chip's data EEPROM (its program still can).
        const std::size_t j = data_index();
        if (j >= PicImage::data_bytes || code_protected())
            return;
        const auto byte = static_cast<std::uint8_t>(latch_ & 0xFF);
        const std::uint16_t value = erase_first ? byte : (image_.data(j) & byte);
        start_cycle({.op = CycleOp::write_byte, .index = j, .value = value, .erases_first = erase_first}, duration, t);
        return;
    }
    std::size_t index = 0;
    if (!in_config_space(pc_)) {
        if (code_protected())
            return;
        index = program_index();
    } else {
        // A protected chip keeps its configuration word: only the erase sequence unprotects.
        if (!is_stored_config(pc_) || (pc_ == config_word_address && code_protected()))
            return;
        index = info_.program_words + (pc_ - config_base);
    }
    const std::uint16_t value = erase_first ? latch_ : (word_at_index(index) & latch_);
    start_cycle({.op = CycleOp::write_word, .index = index, .value = value, .erases_first = erase_first}, duration, t);
}

// ---- programming cycle ----

void Pic16x84::start_cycle(Cycle c, BoardTime duration, BoardTime t)
{
    c.done_at = t + duration;
    cycle_ = c;
    settle(t);  // a zero-length cycle is done at once
}

void Pic16x84::settle(BoardTime t)
{
    if (cycle_.op == CycleOp::none || t < cycle_.done_at)
        return;
    apply(cycle_);
    cycle_ = {};
}

void Pic16x84::apply(const Cycle& c)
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
        image_.erase_config();
        break;
    case CycleOp::erase_chip: image_.erase_all(); break;
    case CycleOp::none: break;
    }
}

void Pic16x84::abort_cycle()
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

// ---- memory map ----

std::uint16_t Pic16x84::read_program_space() const
{
    if (in_config_space(pc_))
        return read_config_space();
    const std::uint16_t w = image_.program(program_index());
    if (!code_protected())
        return w;
    if (config_.protected_read == ProtectedRead::scrambled && config_.variant == PicVariant::pic16c84) {
        const std::uint16_t s = (w ^ (w >> 7)) & 0x7F;
        return static_cast<std::uint16_t>(s | (s << 7));
    }
    return 0;
}

std::uint16_t Pic16x84::read_config_space() const
{
    if (pc_ == device_id_address && info_.has_device_id)
        return device_id_base + (config_.device_revision & 0x1F);
    if (!is_stored_config(pc_))
        return word_mask;
    const std::uint16_t w = image_.config(pc_ - config_base);
    return pc_ == config_word_address ? (w | info_.config_reads_one) : w;
}

std::uint16_t Pic16x84::read_data_memory() const
{
    if (code_protected())
        return 0;
    const std::size_t j = data_index();
    const std::uint16_t byte = j < PicImage::data_bytes ? image_.data(j) : PicImage::erased_byte;
    return static_cast<std::uint16_t>(((config_.data_upper_bits & 0x3F) << 8) | byte);
}

std::size_t Pic16x84::program_index() const { return pc_ & (info_.program_words - 1); }

std::size_t Pic16x84::data_index() const { return pc_ & config_.data_address_mask; }

std::uint16_t Pic16x84::word_at_index(std::size_t index) const
{
    const std::size_t n = info_.program_words;
    return index < n ? image_.program(index) : image_.config(index - n);
}

void Pic16x84::set_word_at_index(std::size_t index, std::uint16_t w)
{
    const std::size_t n = info_.program_words;
    if (index < n)
        image_.set_program(index, w);
    else
        image_.set_config(index - n, w);
}

// A cell that loses only its first few writes counts them down in its row.
bool Pic16x84::loses_write(std::size_t index)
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

std::uint16_t Pic16x84::stored_word(std::uint16_t address) const
{
    if (in_config_space(address)) {
        const std::size_t k = (address - config_base) % PicImage::config_words;
        return image_.config(k);
    }
    return image_.program(address & (info_.program_words - 1));
}

std::uint8_t Pic16x84::data_byte(std::size_t index) const { return image_.data(index % PicImage::data_bytes); }

// ---- settings ----

BoardTime Pic16x84::cycle_time(Latch kind) const
{
    if (kind == Latch::data)
        return config_.data_time_ns ? config_.data_time_ns : info_.data_cycle_ns;
    return config_.program_time_ns ? config_.program_time_ns : info_.cycle_ns;
}

BoardTime Pic16x84::program_only_time(Latch kind) const
{
    return config_.program_only_time_ns ? config_.program_only_time_ns : cycle_time(kind) / 2;
}

BoardTime Pic16x84::erase_time() const { return config_.erase_time_ns ? config_.erase_time_ns : default_erase_ns; }

void Pic16x84::log(WireEvent::Kind kind, BoardTime t, std::uint16_t value)
{
    if (log_)
        log_->push_back({.kind = kind, .t = t, .value = value});
}

}  // namespace sim
