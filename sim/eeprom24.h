// A 24C08, 24C16 or 24C65 serial EEPROM on I2C, seen from SCL and SDA.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "sim/chip.h"
#include "sim/eeprom24_parts.h"
#include "sim/eeprom24_write_buffer.h"
#include "sim/i2c_bus_timing.h"

namespace sim {

// What a 24C65 does with a first address byte that has bit 7 set, which on the
// real part selects its security and endurance settings.
enum class SecuritySelect {
    nack,        // refuse it and wait for the next START or STOP
    ignore_bit,  // treat bit 7 like the other unused high bits: a plain address
};

// Which bytes the 24C65's 64-byte cache covers when a page write starts off a
// 64-byte boundary.
enum class CacheWindow {
    aligned_block,  // the 64-byte block holding the start: the low 6 address bits advance
    from_start,     // 64 bytes from the start address on, wrapping back to the start
};

// Whether the block bits of a read control byte (24C08, 24C16) replace the high
// bits of the address counter.
enum class ReadBlockBits {
    counter,       // a current-address read goes on from the counter, whatever the block bits
    control_byte,  // the block bits select the block, the counter keeps the low 8 bits
};

struct EepromConfig {
    EepromVariant variant = EepromVariant::c24c16;
    // The bus timing the part needs; none: every edge counts (only the bus inside
    // a passthrough PIC, whose master is the simulated loader, not the host).
    std::optional<I2cSpeed> bus_speed = I2cSpeed::khz400;
    // 0: the part's own (5 ms; the 24C65: 5 ms per 8-byte page held in its cache).
    // Otherwise the time of one write cycle, or on the 24C65 of one cached page.
    BoardTime write_time_ns = 0;
    // A2 A1 A0 (bit 2 = A2) as the board wires them; the 24C08 has only A2, the
    // 24C16 none. The board ties them low.
    std::uint8_t address_pins = 0;
    // The WP pin's level (24C08, 24C16). High: data bytes are still acknowledged,
    // but the STOP starts no write cycle.
    bool write_protect = false;
    // Some 24C08 makes do not look at bit 3 and answer 0xA8-0xAE as aliases.
    bool c24c08_ignores_a2 = false;
    SecuritySelect security_select = SecuritySelect::nack;
    CacheWindow cache_window = CacheWindow::aligned_block;
    ReadBlockBits read_block_bits = ReadBlockBits::counter;
    // Bytes that keep their old value when a write cycle writes them.
    std::vector<WornCell> worn;
};

std::size_t eeprom_image_size(EepromVariant);      // 1024, 2048, 8192
void erase_eeprom_image(std::span<std::uint8_t>);  // fresh content: 0xFF

class Eeprom24 : public Chip {
public:
    // `storage` is the array itself and must hold at least eeprom_image_size bytes;
    // a completed write cycle writes into it at once. `log` may be null.
    Eeprom24(const EepromConfig&, std::span<std::uint8_t> storage, WireLog* log);

    void lines_changed(const Pins& before, const Pins& after, BoardTime t) override;
    bool pulls_data_low() const override { return pull_; }
    void time_passed(BoardTime t) override;
    BoardTime busy_until() const override { return cycle_ ? cycle_->end : 0; }

    std::uint8_t byte_at(std::size_t address) const { return storage_[address % part_.size]; }
    bool busy() const { return cycle_.has_value(); }
    std::size_t address_counter() const { return counter_; }

private:
    // Where the chip is in a transfer. Every phase but idle counts the clocks of
    // the byte frame in `clocks_`.
    enum class Phase {
        idle,      // no transfer: waiting for a START
        control,   // receiving the control byte
        address,   // receiving a word address byte
        data_in,   // receiving data bytes of a write
        data_out,  // sending data bytes of a read
        ignore,    // not addressed, refused, or read ended: waiting for START or STOP
    };
    struct WriteCycle {
        WriteBuffer bytes;
        BoardTime end;
    };

    void scl_rose(bool sda, BoardTime t);
    void scl_fell(BoardTime t);
    void clock_rose(bool sda, BoardTime t);
    void clock_fell(BoardTime t);
    void sda_changed_while_clock_high(bool sda, BoardTime t);
    void start_condition(BoardTime t);
    void stop_condition(BoardTime t);
    void power_lost(BoardTime t);
    void power_up(BoardTime t);

    void receive(std::uint8_t byte, BoardTime t);
    bool accept(std::uint8_t byte);
    bool accept_control(std::uint8_t byte);
    bool accept_address(std::uint8_t byte);
    bool accept_data(std::uint8_t byte);
    void end_of_ack_clock();
    void load_next_byte();
    void drive_bit();

    bool answers(std::uint8_t control) const;
    bool receiving() const { return phase_ != Phase::idle && phase_ != Phase::data_out; }
    bool writes_blocked() const { return config_.write_protect && part_.has_wp_pin; }
    std::size_t window_base(std::size_t start) const;
    BoardTime cycle_time(const WriteBuffer&) const;
    void begin_write_cycle(BoardTime t);
    void finish_write_if_due(BoardTime t);
    void keep_worn_bytes(std::span<const std::uint8_t> before);
    void note(WireEvent::Kind, BoardTime t, std::uint16_t value = 0, bool ack = false);

    EepromConfig config_;
    const EepromPart& part_;
    std::span<std::uint8_t> storage_;
    WireLog* log_;

    // Bus state.
    I2cEdgeTimes times_;
    // The SDA level at SCL's last rise, until the fall shows whether that pulse
    // counts; none once a START or STOP took the high phase, or after the fall.
    std::optional<bool> rise_sda_;
    bool start_unheld_ = false;  // a START whose hold SCL's next fall must show
    Phase phase_ = Phase::idle;
    Phase next_ = Phase::idle;  // the phase the current byte's acknowledge clock leads to
    int clocks_ = 0;            // rising clock edges seen in this byte frame, 0 to 9
    std::uint8_t shift_ = 0;    // bits received, MSB first; or the byte being sent
    bool pull_ = false;         // the chip pulls SDA low
    bool master_ack_ = false;   // the master acknowledged the byte just sent
    bool stop_writes_ = false;  // a STOP now starts the write cycle

    // Addressing and memory.
    std::size_t counter_ = 0;  // the address counter: next byte to read or write
    std::size_t high_ = 0;     // address bits 8 and up, from the control or first address byte
    int address_bytes_seen_ = 0;
    WriteBuffer incoming_;
    std::optional<WriteCycle> cycle_;
};

}  // namespace sim
