// The loader a PIC runs to relay the pass-through link to the 24C16 on its own
// pins. It follows the host's clock pulse by pulse: a handshake is the data line
// pulled low while the clock is high; a bit the host sends is taken from the
// line on the first pulse after it was set; a bit the host reads is on the line
// when the host samples it. A host that breaks the pulse counts or changes the
// data line where no bit belongs hangs the loader until it is started again.
#pragma once

#include <cstdint>
#include <vector>

#include "sim/chip.h"
#include "sim/chip_bus_master.h"
#include "sim/eeprom24.h"

namespace sim {

class PassThroughLoader {
public:
    static constexpr BoardTime quiet_ns = 50'000'000;  // a still clock this long ends a transfer

    PassThroughLoader(Eeprom24& eeprom, ChipBusMaster& bus) : eeprom_(eeprom), bus_(bus) {}

    void start(BoardTime t);  // the program starts afresh
    void halt();              // programming mode, or no power

    void clock_rose(BoardTime t);
    void clock_fell(BoardTime t);
    void host_data_changed(bool level);

    bool pulls_data_low() const { return pull_; }
    bool hung() const { return mode_ == Mode::hung; }

private:
    enum class Mode { off, wait_ack, frame, hung };
    enum class Stage { idle, control, address, write_data, read_data };

    // Pulses of a frame, counted from the end of the handshake before it.
    static constexpr int bit_burst = 29;
    static constexpr int end_flag_burst = 25;
    static constexpr int after_byte_burst = 41;
    static constexpr int read_lead = 96;
    static constexpr int read_tail = 17;

    bool receiving() const { return stage_ != Stage::read_data; }
    int byte_start() const;
    int frame_length() const;
    bool change_allowed() const;
    bool ready(BoardTime t);

    void begin_frame(BoardTime t);
    void sample(bool level);
    void present(BoardTime t);
    void byte_received();
    void fail() { mode_ = Mode::hung, pull_ = false; }
    void notice_quiet_clock(BoardTime t);
    void wait_for_transfer();

    bool start_inner_read();
    bool write_page();
    bool write_cycle_over();
    std::uint8_t control(bool read) const;

    Eeprom24& eeprom_;
    ChipBusMaster& bus_;
    Mode mode_ = Mode::off;
    Stage stage_ = Stage::control;
    int pos_ = 0;  // pulses into the frame
    bool acking_ = false;
    bool pull_ = false;
    bool host_level_ = true;
    bool first_data_byte_ = true;

    std::uint8_t byte_ = 0;  // being received, or being sent
    bool end_flag_ = false;
    std::uint8_t control_ = 0;
    std::uint16_t address_ = 0;
    std::vector<std::uint8_t> page_;
    bool page_pending_ = false;
    bool cycle_pending_ = false;
    bool read_pending_ = false;
    bool transfer_done_ = false;
    int ack_delay_ = 0;  // pulses the loader still needs before it can answer
    BoardTime last_edge_ = 0;
};

}  // namespace sim
