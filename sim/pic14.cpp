#include "sim/pic14.h"

#include <algorithm>
#include <bit>
#include <stdexcept>
#include <string>

#include "sim/pic14_map.h"

namespace sim {

using namespace pic_map;

namespace {

// Clock and data must stay low 5 us once Vpp has arrived (the board's rise time
// after the MCLR write): an edge sooner is no safe entry, and the chip is taken
// not to have entered programming mode.
constexpr BoardTime entry_hold_ns = 5'000;

constexpr int command_clocks = 6;
constexpr int data_clocks = 16;
constexpr int first_data_clock = 2;  // clock 1 is the start bit
constexpr int last_data_clock = 15;  // clock 16 is the stop bit

}  // namespace

std::size_t pic_image_size(PicVariant v)
{
    const PicVariantInfo& info = pic_variant_info(v);
    return PicImage::size(info.program_words, info.data_bytes, pic_family_info(info.family).words_from_2000);
}

void erase_pic_image(std::span<std::uint8_t> storage, PicVariant v)
{
    if (storage.size() < pic_image_size(v))
        throw std::invalid_argument("PIC image too small to erase");
    const PicVariantInfo& info = pic_variant_info(v);
    const PicFamilyInfo& family = pic_family_info(info.family);
    PicImage image(storage, info.program_words, info.data_bytes, family.words_from_2000);
    image.erase_all();
    image.set_config(config_word_address - config_base, info.config_stored);
    if (family.config2_mask)
        image.set_config(config2_address - config_base, family.config2_mask);
}

Pic14::Pic14(const PicConfig& config, std::span<std::uint8_t> storage, WireLog* log)
    : config_(config),
      info_(pic_variant_info(config.variant)),
      family_(pic_family_info(info_.family)),
      image_(storage, info_.program_words, info_.data_bytes, family_.words_from_2000),
      log_(log)
{
    if (storage.size() < pic_image_size(config.variant))
        throw std::invalid_argument("PIC image holds " + std::to_string(storage.size()) + " bytes, the chip needs " +
                                    std::to_string(pic_image_size(config.variant)));
    latches_.fill(PicImage::erased_word);
}

void Pic14::set_code_protected()
{
    const std::size_t k = config_word_address - config_base;
    image_.set_config(k, image_.config(k) & static_cast<std::uint16_t>(~(info_.cp_bits | info_.cpd_bit)));
}

void Pic14::set_calibration(std::uint16_t osccal, unsigned bandgap)
{
    if (!has_calibration(info_))
        return;
    image_.set_program(info_.osccal_address, osccal);
    const std::size_t k = config_word_address - config_base;
    const auto bits = static_cast<std::uint16_t>((bandgap << std::countr_zero(info_.bandgap_mask)) & info_.bandgap_mask);
    image_.set_config(k, static_cast<std::uint16_t>((image_.config(k) & ~info_.bandgap_mask) | bits));
}

void Pic14::set_calibration_word(std::uint16_t word)
{
    if (family_.calibration_word)
        image_.set_config(calibration_address - config_base, word);
}

// ---- lines ----

void Pic14::lines_changed(const Pins& before, const Pins& after, BoardTime t)
{
    settle(t);
    if (!before.vpp && after.vpp)
        vpp_raised_ = t;
    if (!after.power)
        latches_.fill(PicImage::erased_word);  // MCLR alone leaves the block latches as they were
    if (in_mode_) {
        if (!after.power || !after.vpp || breaks_entry_hold(after, t)) {
            leave_mode();
            return;
        }
    } else {
        if (enters_mode(before, after))
            enter_mode(t, std::max(vpp_raised_ + config_.vpp_rise_ns, t));
        // Edges in the entry write itself belong to no frame.
        return;
    }
    if (before.data != after.data)
        data_moved(before.data, after.data, t);
    if (before.clock == after.clock)
        return;  // e.g. only our own pull moved the wire
    frame_begins(t);
    if (after.clock)
        on_rising_edge(t);
    else
        on_falling_edge(times_.latched_level(after.data, t), t);
}

// Data that moves within the hold time of the bit just taken replaces it, as
// long as the bit is still in the shift register (a command's last bit has run
// the command already: the event says it).
void Pic14::data_moved(bool before, bool level, BoardTime t)
{
    if (times_.breaks_hold(t))
        log(WireEvent::Kind::pic_timing, t, static_cast<std::uint16_t>(PicTiming::hold));
    if (times_.breaks_hold(t) && latched_bit_ >= 0) {
        const auto mask = static_cast<std::uint16_t>(1u << latched_bit_);
        shift_ = static_cast<std::uint16_t>(level ? shift_ | mask : shift_ & ~mask);
    }
    times_.data_changed(before, t);
}

bool Pic14::pulls_data_low() const { return in_mode_ && driving_ && !drive_bit_; }

void Pic14::time_passed(BoardTime t) { settle(t); }

BoardTime Pic14::busy_until() const
{
    BoardTime cycle_end = cycle_.op == CycleOp::none || cycle_.ended ? 0 : cycle_.done_at;
    BoardTime hold_end = in_mode_ ? vpp_at_ + entry_hold_ns : 0;
    return std::max(cycle_end, hold_end);
}

// Clock and data must be low before and after the last of the Vpp and supply
// rises: a change written together with it misses the setup time. Supply and
// Vpp may rise in one write. Vpp-first (supply last) works on the families that
// allow it; Vdd-first does not on a part whose program runs before Vpp comes.
bool Pic14::enters_mode(const Pins& before, const Pins& after) const
{
    const bool lines_low = !before.clock && !before.data && !after.clock && !after.data;
    if (!lines_low || !after.power || !after.vpp)
        return false;
    if (!before.vpp)
        return !before.power || !runs_own_program();
    return !before.power && family_.entry == EntryOrder::either;
}

// Internal oscillator and MCLR off: powered with MCLR not at Vpp, the part runs
// its program at once and its pins are its own, so Vpp coming later finds it busy.
bool Pic14::runs_own_program() const
{
    if (family_.fosc_mask == 0)
        return false;
    const std::uint16_t cfg = stored_config();
    const std::uint16_t fosc = cfg & family_.fosc_mask;
    const bool intosc = fosc == family_.intosc[0] || fosc == family_.intosc[1];
    return intosc && (cfg & family_.mclre_bit) == 0;
}

void Pic14::enter_mode(BoardTime t, BoardTime vpp_at)
{
    leave_mode();
    in_mode_ = true;
    vpp_at_ = std::max(vpp_at, t);
}

bool Pic14::breaks_entry_hold(const Pins& after, BoardTime t) const
{
    return (after.clock || after.data) && t < vpp_at_ + entry_hold_ns;
}

// MCLR low and power-down both reset the programming logic: an unfinished
// cycle is lost and nothing volatile is kept.
void Pic14::leave_mode()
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
    latched_bit_ = -1;
    pulse_lost_ = false;
}

// ---- frames ----

// The chip is still taking the command in: the data frame's clock goes unseen.
bool Pic14::loses_first_clock(BoardTime t)
{
    pulse_lost_ = frame_ != Frame::command && clocks_ == 0 && !times_.data_frame_may_start(t);
    if (pulse_lost_)
        log(WireEvent::Kind::pic_timing, t, static_cast<std::uint16_t>(PicTiming::command_to_data));
    return pulse_lost_;
}

void Pic14::on_rising_edge(BoardTime t)
{
    if (loses_first_clock(t) || frame_ != Frame::read)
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

void Pic14::on_falling_edge(bool bit, BoardTime t)
{
    latched_bit_ = -1;
    if (pulse_lost_) {
        pulse_lost_ = false;
        return;
    }
    ++clocks_;
    if (frame_ != Frame::read) {
        times_.latched(t);
        if (!times_.setup_met(t))
            log(WireEvent::Kind::pic_timing, t, static_cast<std::uint16_t>(PicTiming::setup));
    }
    switch (frame_) {
    case Frame::command: on_command_bit(bit, t); break;
    case Frame::load: on_load_bit(bit, t); break;
    case Frame::read: on_read_clock_end(); break;
    }
}

void Pic14::on_command_bit(bool bit, BoardTime t)
{
    shift_ |= static_cast<std::uint16_t>(bit) << (clocks_ - 1);
    if (clocks_ < command_clocks) {
        latched_bit_ = clocks_ - 1;
        return;
    }
    const std::uint16_t raw = shift_;
    clocks_ = 0;
    shift_ = 0;
    times_.command_ended(t);
    run_command(raw, t);
}

void Pic14::on_load_bit(bool bit, BoardTime t)
{
    if (clocks_ >= first_data_clock && clocks_ <= last_data_clock) {
        shift_ |= static_cast<std::uint16_t>(bit) << (clocks_ - first_data_clock);
        latched_bit_ = clocks_ - first_data_clock;
    }
    if (clocks_ < data_clocks)
        return;
    latch_ = shift_ & word_mask;
    latch_kind_ = load_kind_;
    if (load_kind_ == Latch::program && !in_config_space(pc_))
        latches_[pc_ & (info_.latches - 1)] = latch_;
    log(WireEvent::Kind::pic_load, t, latch_);
    frame_ = Frame::command;
    clocks_ = 0;
    shift_ = 0;
}

void Pic14::on_read_clock_end()
{
    if (clocks_ < data_clocks)
        return;
    driving_ = false;
    drive_bit_ = true;
    frame_ = Frame::command;
    clocks_ = 0;
}

void Pic14::log(WireEvent::Kind kind, BoardTime t, std::uint16_t value)
{
    if (log_)
        log_->push_back({.kind = kind, .t = t, .value = value});
}

}  // namespace sim
