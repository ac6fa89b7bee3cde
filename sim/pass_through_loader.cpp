#include "sim/pass_through_loader.h"

namespace sim {

namespace {

constexpr int control_lead = 9;  // pulses between the first handshake and the control byte
constexpr int byte_lead = 5;     // before the address byte, and before the first data byte
constexpr int read_bits_end = 96 + 8 * 29;

}  // namespace

void PassThroughLoader::start(BoardTime t)
{
    last_edge_ = t;
    bus_.at(t);
    wait_for_transfer();
}

// Back to waiting for a transfer's first handshake, with the 24C16's bus free
// (a read left open would hold it).
void PassThroughLoader::wait_for_transfer()
{
    mode_ = Mode::wait_ack;
    stage_ = Stage::idle;
    pos_ = 0;
    acking_ = pull_ = false;
    page_.clear();
    page_pending_ = cycle_pending_ = read_pending_ = transfer_done_ = false;
    ack_delay_ = 0;
    bus_.recover();
}

void PassThroughLoader::notice_quiet_clock(BoardTime t)
{
    bool quiet = t - last_edge_ >= quiet_ns;
    last_edge_ = t;
    if (quiet && (mode_ == Mode::frame || mode_ == Mode::wait_ack) && stage_ != Stage::idle) {
        bus_.at(t);
        wait_for_transfer();
    }
}

void PassThroughLoader::halt()
{
    mode_ = Mode::off;
    acking_ = pull_ = false;
}

int PassThroughLoader::byte_start() const
{
    switch (stage_) {
    case Stage::idle: return 0;
    case Stage::control: return control_lead;
    case Stage::address: return byte_lead;
    case Stage::write_data: return first_data_byte_ ? byte_lead : 0;
    case Stage::read_data: return 0;
    }
    return 0;
}

int PassThroughLoader::frame_length() const
{
    if (!receiving())
        return read_lead + 8 * bit_burst + read_tail;
    return byte_start() + 8 * bit_burst + end_flag_burst + after_byte_burst;
}

// The host may change its data line only where a bit, the end flag or the
// release before a handshake belongs, and only while it sends.
bool PassThroughLoader::change_allowed() const
{
    if (!receiving())
        return false;
    const int s = byte_start();
    if (pos_ == 0)
        return true;
    for (int k = 1; k <= 8; ++k)
        if (pos_ == s + k * bit_burst)
            return true;
    return pos_ == s + 8 * bit_burst + end_flag_burst;
}

void PassThroughLoader::clock_rose(BoardTime t)
{
    notice_quiet_clock(t);
    switch (mode_) {
    case Mode::wait_ack:
        if (ack_delay_ > 0) {
            --ack_delay_;
            return;
        }
        if (ready(t)) {
            acking_ = pull_ = true;
        }
        return;
    case Mode::frame:
        ++pos_;
        if (receiving())
            sample(host_level_);
        return;
    case Mode::off:
    case Mode::hung: return;
    }
}

void PassThroughLoader::clock_fell(BoardTime t)
{
    notice_quiet_clock(t);
    if (acking_) {
        acking_ = pull_ = false;
        if (transfer_done_)
            wait_for_transfer();
        else
            begin_frame(t);
        return;
    }
    if (mode_ != Mode::frame)
        return;
    if (!receiving()) {
        present(t);
    }
    if (pos_ == frame_length()) {
        if (receiving())
            byte_received();
        else
            ack_delay_ = 1;  // it fetches the next byte from its 24C16 first
        if (mode_ == Mode::frame)
            mode_ = Mode::wait_ack;
    }
}

void PassThroughLoader::host_data_changed(bool level)
{
    if (mode_ == Mode::frame && !change_allowed())
        fail();
    host_level_ = level;
}

// Bit k of a byte is taken on the first pulse after its burst; the end flag on
// the first pulse after its own.
void PassThroughLoader::sample(bool level)
{
    const int s = byte_start();
    for (int k = 0; k < 8; ++k)
        if (pos_ == s + (k + 1) * bit_burst + 1)
            byte_ = static_cast<std::uint8_t>(byte_ | (level << k));
    if (pos_ == s + 8 * bit_burst + end_flag_burst + 1)
        end_flag_ = level;
}

// Each bit goes on the line at the end of the burst before the host samples it;
// after the last one the line is released for the handshake.
void PassThroughLoader::present(BoardTime)
{
    for (int k = 0; k < 8; ++k)
        if (pos_ == read_lead + k * bit_burst)
            pull_ = ((byte_ >> k) & 1) == 0;
    if (pos_ == read_bits_end)
        pull_ = false;
}

void PassThroughLoader::begin_frame(BoardTime t)
{
    if (stage_ == Stage::idle)
        stage_ = Stage::control;
    mode_ = Mode::frame;
    pos_ = 0;
    byte_ = 0;
    end_flag_ = false;
    if (stage_ == Stage::read_data) {
        bus_.at(t);
        byte_ = bus_.receive(true);
    }
}

void PassThroughLoader::byte_received()
{
    switch (stage_) {
    case Stage::control:
        if (end_flag_ || (byte_ & 0xF0) != 0xA0)
            return fail();
        control_ = byte_;
        stage_ = Stage::address;
        return;
    case Stage::address:
        if (end_flag_)
            return fail();
        address_ = static_cast<std::uint16_t>(((control_ & 0x0E) << 7) | byte_);
        if (control_ & 1) {
            read_pending_ = true;
            stage_ = Stage::read_data;
        } else {
            stage_ = Stage::write_data;
            first_data_byte_ = true;
        }
        return;
    case Stage::write_data:
        page_.push_back(byte_);
        first_data_byte_ = false;
        if (end_flag_)
            page_pending_ = true;
        return;
    case Stage::idle:
    case Stage::read_data: return;
    }
}

// Whether the loader answers the handshake now: it first does what the frame
// asked of the 24C16, polling it while its write cycle runs.
bool PassThroughLoader::ready(BoardTime t)
{
    bus_.at(t);
    eeprom_.time_passed(t);
    if (page_pending_) {
        if (write_page())
            page_pending_ = false, cycle_pending_ = true;
        return false;
    }
    if (cycle_pending_) {
        if (!write_cycle_over())
            return false;
        cycle_pending_ = false;
        transfer_done_ = true;
        return true;
    }
    if (read_pending_) {
        if (!start_inner_read())
            return false;
        read_pending_ = false;
    }
    return true;
}

std::uint8_t PassThroughLoader::control(bool read) const
{
    return static_cast<std::uint8_t>(0xA0 | ((address_ >> 7) & 0x0E) | (read ? 1 : 0));
}

bool PassThroughLoader::write_page()
{
    bus_.start();
    if (!bus_.send(control(false))) {
        bus_.stop();
        return false;
    }
    bus_.send(static_cast<std::uint8_t>(address_ & 0xFF));
    for (std::uint8_t b : page_)
        bus_.send(b);
    bus_.stop();
    return true;
}

bool PassThroughLoader::write_cycle_over()
{
    bus_.start();
    bool answered = bus_.send(control(false));
    bus_.stop();
    return answered;
}

bool PassThroughLoader::start_inner_read()
{
    bus_.start();
    if (!bus_.send(control(false))) {
        bus_.stop();
        return false;
    }
    bus_.send(static_cast<std::uint8_t>(address_ & 0xFF));
    bus_.start();
    return bus_.send(control(true));
}

}  // namespace sim
