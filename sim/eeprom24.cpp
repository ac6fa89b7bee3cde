#include "sim/eeprom24.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace sim {
namespace {

constexpr unsigned spent_cell = ~0u;  // a worn byte's lost writes are all used up
constexpr std::uint8_t control_family_mask = 0xF0;
constexpr std::uint8_t control_family = 0xA0;
constexpr std::uint8_t c24c65_security_bit = 0x80;
constexpr std::uint8_t c24c65_high_address_mask = 0x1F;

// The clock's rising edges in one byte frame: 8 bits, then the acknowledge.
constexpr int bits_per_byte = 8;
constexpr int ack_clock = 9;

bool is_read(std::uint8_t control) { return control & 1U; }

std::size_t block_of(std::uint8_t control, std::uint8_t block_bits)
{
    return static_cast<std::size_t>((control & block_bits) >> 1);
}

}  // namespace

std::size_t eeprom_image_size(EepromVariant v) { return eeprom_part(v).size; }

void erase_eeprom_image(std::span<std::uint8_t> image) { std::fill(image.begin(), image.end(), std::uint8_t{0xFF}); }

Eeprom24::Eeprom24(const EepromConfig& config, std::span<std::uint8_t> storage, WireLog* log)
    : config_(config),
      part_(eeprom_part(config.variant)),
      storage_(storage),
      log_(log),
      times_(config.bus_speed ? std::optional(i2c_minimums(*config.bus_speed)) : std::nullopt)
{
    if (storage.size() < part_.size)
        throw std::invalid_argument("EEPROM image holds " + std::to_string(storage.size()) + " bytes, the part needs " +
                                    std::to_string(part_.size));
    storage_ = storage.first(part_.size);
}

// One call may carry several pin changes of one host register write. The clock
// edge comes first and sees the old SDA; an SDA change then happens at the
// clock's new level, so SCL rising together with SDA moving would be a START or
// STOP, had SCL been high for its setup time before.
void Eeprom24::lines_changed(const Pins& before, const Pins& after, BoardTime t)
{
    finish_write_if_due(t);
    if (!after.power) {
        if (before.power)
            power_lost(t);
        return;
    }
    if (!before.power) {
        power_up(t);
        return;
    }
    // While the chip pulls, the wire is low whatever an earlier notice said.
    const bool old_sda = before.data && !pull_;
    if (!before.clock && after.clock)
        scl_rose(old_sda, t);
    if (before.clock && !after.clock)
        scl_fell(t);
    if (before.data != after.data && after.clock)
        sda_changed_while_clock_high(after.data, t);
}

// Whether a rising edge is a clock shows only when SCL falls again: a pulse too
// short, or after too short a low phase, is no clock at all.
void Eeprom24::scl_rose(bool sda, BoardTime t)
{
    times_.scl_rose(t);
    rise_sda_ = sda;
}

void Eeprom24::scl_fell(BoardTime t)
{
    if (start_unheld_ && !times_.start_held(t))
        phase_ = Phase::ignore;  // the START came to nothing
    start_unheld_ = false;
    if (rise_sda_ && times_.pulse_counts(t)) {
        clock_rose(*rise_sda_, times_.rose());
        clock_fell(t);
    }
    rise_sda_.reset();
    times_.scl_fell(t);
}

void Eeprom24::time_passed(BoardTime t) { finish_write_if_due(t); }

void Eeprom24::clock_rose(bool sda, BoardTime t)
{
    if (phase_ == Phase::idle || clocks_ >= ack_clock)
        return;
    ++clocks_;
    if (clocks_ <= bits_per_byte) {
        if (receiving())
            shift_ = static_cast<std::uint8_t>((shift_ << 1) | (sda ? 1U : 0U));
        return;
    }
    if (phase_ == Phase::data_out) {
        master_ack_ = !sda;
        note(WireEvent::Kind::i2c_read, t, shift_, master_ack_);
    }
}

// The chip changes its pull only here, while SCL goes low, so its own SDA
// changes can never look like a START or STOP.
void Eeprom24::clock_fell(BoardTime t)
{
    stop_writes_ = false;  // only the STOP right after a data byte's acknowledge writes
    if (phase_ == Phase::idle || clocks_ == 0)
        return;
    if (clocks_ < bits_per_byte) {
        if (phase_ == Phase::data_out)
            drive_bit();
        return;
    }
    if (clocks_ == bits_per_byte) {
        if (phase_ == Phase::data_out)
            pull_ = false;  // the master acknowledges
        else if (receiving())
            receive(shift_, t);
        return;
    }
    pull_ = false;
    clocks_ = 0;
    end_of_ack_clock();
}

void Eeprom24::sda_changed_while_clock_high(bool sda, BoardTime t)
{
    if (pull_)
        return;         // the wire follows the chip's own pull: no condition of the master
    rise_sda_.reset();  // this high phase carries a START or STOP, not a bit
    if (sda) {
        if (times_.stop_counts(t))
            stop_condition(t);
    } else if (times_.start_counts(t)) {
        start_condition(t);
    }
}

void Eeprom24::start_condition(BoardTime t)
{
    note(WireEvent::Kind::i2c_start, t);
    times_.start_seen(t);
    start_unheld_ = true;
    phase_ = Phase::control;
    clocks_ = 0;
    pull_ = false;
    stop_writes_ = false;
    incoming_.clear();  // a repeated START ends a write transfer without writing
}

void Eeprom24::stop_condition(BoardTime t)
{
    note(WireEvent::Kind::i2c_stop, t);
    times_.stop_seen(t);
    if (stop_writes_)
        begin_write_cycle(t);
    incoming_.clear();
    phase_ = Phase::idle;
    clocks_ = 0;
    pull_ = false;
    stop_writes_ = false;
}

void Eeprom24::power_lost(BoardTime t)
{
    cycle_.reset();  // an unfinished write cycle leaves the array as it was
    power_up(t);
}

// The bus state starts idle; the address counter's content after power-up is not
// something a host can rely on, so it starts at 0.
void Eeprom24::power_up(BoardTime t)
{
    times_.restart(t);
    rise_sda_.reset();
    start_unheld_ = false;
    phase_ = next_ = Phase::idle;
    clocks_ = 0;
    pull_ = master_ack_ = stop_writes_ = false;
    counter_ = high_ = 0;
    address_bytes_seen_ = 0;
    incoming_.clear();
}

// Byte received, end of its 8th clock: the acknowledge pull starts now and lasts
// until the end of the 9th clock.
void Eeprom24::receive(std::uint8_t byte, BoardTime t)
{
    const bool ack = accept(byte);
    note(WireEvent::Kind::i2c_byte, t, byte, ack);
    pull_ = ack;
}

bool Eeprom24::accept(std::uint8_t byte)
{
    next_ = Phase::ignore;
    switch (phase_) {
    case Phase::control: return accept_control(byte);
    case Phase::address: return accept_address(byte);
    case Phase::data_in: return accept_data(byte);
    default: return false;
    }
}

bool Eeprom24::accept_control(std::uint8_t byte)
{
    if (!answers(byte) || busy())
        return false;
    const std::size_t block = block_of(byte, part_.block_bits);
    if (is_read(byte)) {
        if (config_.read_block_bits == ReadBlockBits::control_byte && part_.block_bits != 0)
            counter_ = ((block << 8) | (counter_ & 0xFF)) % part_.size;
        next_ = Phase::data_out;
    } else {
        high_ = block;
        address_bytes_seen_ = 0;
        next_ = Phase::address;
    }
    return true;
}

bool Eeprom24::accept_address(std::uint8_t byte)
{
    ++address_bytes_seen_;
    if (address_bytes_seen_ < part_.address_bytes) {
        if ((byte & c24c65_security_bit) && config_.security_select == SecuritySelect::nack)
            return false;
        high_ = byte & c24c65_high_address_mask;
        next_ = Phase::address;
        return true;
    }
    counter_ = ((high_ << 8) | byte) % part_.size;
    next_ = Phase::data_in;
    return true;
}

bool Eeprom24::accept_data(std::uint8_t byte)
{
    if (incoming_.empty())
        incoming_.open(window_base(counter_), counter_, part_.write_window, part_.size);
    // Only the page's own bits count on (the 24C65's cache block's): after its
    // last byte the counter is back at the page's first, as Atmel's, Microchip's
    // and ST's data sheets have it.
    incoming_.put(byte);
    counter_ = incoming_.next_address();
    next_ = Phase::data_in;
    return true;
}

void Eeprom24::end_of_ack_clock()
{
    if (phase_ == Phase::data_in)
        stop_writes_ = true;
    if (phase_ == Phase::data_out) {
        if (master_ack_)
            load_next_byte();
        else
            phase_ = Phase::ignore;  // the master's NACK ends the read; SDA stays released
        return;
    }
    if (phase_ == Phase::ignore)
        return;
    phase_ = next_;
    if (phase_ == Phase::data_out)
        load_next_byte();
}

// A read goes on over the whole array and rolls over from the last byte to 0.
void Eeprom24::load_next_byte()
{
    phase_ = Phase::data_out;
    shift_ = storage_[counter_];
    counter_ = (counter_ + 1) % part_.size;
    drive_bit();
}

// Each bit goes out from the falling edge before the clock that carries it.
void Eeprom24::drive_bit()
{
    const int bit = bits_per_byte - 1 - clocks_;
    pull_ = ((shift_ >> bit) & 1U) == 0;
}

bool Eeprom24::answers(std::uint8_t control) const
{
    if ((control & control_family_mask) != control_family)
        return false;
    std::uint8_t pins = part_.pin_bits;
    if (part_.variant == EepromVariant::c24c08 && config_.c24c08_ignores_a2)
        pins = 0;
    const auto wired = static_cast<std::uint8_t>(config_.address_pins << 1);
    return (control & pins) == (wired & pins);
}

// The 24C08/24C16 page is always aligned; only the 24C65's cache may be set to
// start where the write starts.
std::size_t Eeprom24::window_base(std::size_t start) const
{
    if (part_.variant == EepromVariant::c24c65 && config_.cache_window == CacheWindow::from_start)
        return start;
    return start - start % part_.write_window;
}

BoardTime Eeprom24::cycle_time(const WriteBuffer& bytes) const
{
    const BoardTime unit = config_.write_time_ns ? config_.write_time_ns : part_.write_time_ns;
    return unit * bytes.pages_touched(part_.timed_page);
}

void Eeprom24::begin_write_cycle(BoardTime t)
{
    if (incoming_.empty() || writes_blocked())
        return;
    cycle_ = WriteCycle{incoming_, t + cycle_time(incoming_)};
}

void Eeprom24::finish_write_if_due(BoardTime t)
{
    if (!cycle_ || t < cycle_->end)
        return;
    std::vector<std::uint8_t> before;
    if (!config_.worn.empty())
        before.assign(storage_.begin(), storage_.end());
    cycle_->bytes.commit(storage_);
    cycle_.reset();
    if (!config_.worn.empty())
        keep_worn_bytes(before);
}

// A worn byte that this cycle wrote gets its old value back; one that loses only
// its first few writes counts them down.
void Eeprom24::keep_worn_bytes(std::span<const std::uint8_t> before)
{
    for (WornCell& cell : config_.worn) {
        const std::size_t at = cell.address % part_.size;
        if (storage_[at] == before[at] || cell.lost_writes == spent_cell)
            continue;
        storage_[at] = before[at];
        if (cell.lost_writes != 0)
            cell.lost_writes = cell.lost_writes == 1 ? spent_cell : cell.lost_writes - 1;
    }
}

void Eeprom24::note(WireEvent::Kind kind, BoardTime t, std::uint16_t value, bool ack)
{
    if (log_)
        log_->push_back(WireEvent{kind, t, value, ack});
}

}  // namespace sim
