#include "sim/board.h"

#include "host/register_slots.h"
#include "pins/pin_number.h"
#include "sim/chip_factory.h"

namespace sim {

namespace {

using host::line_control_slot;
using host::modem_status_slot;
using host::slot_count;
using host::status_slot;

constexpr BoardTime ns_per_ms = 1'000'000;
// At the end of a run with the chip still powered, a started cycle runs out.
constexpr BoardTime run_out_ns = 1'000'000'000;

// Input bits that no sense line reaches: a parallel port's status inputs float
// high, an open RS-232 input reads as not asserted.
std::uint8_t released_byte(int slot) { return slot == modem_status_slot ? 0x00 : 0xFF; }

}  // namespace

host::Result<std::unique_ptr<Board>> Board::open(const BoardConfig& config, int base)
{
    auto image = ImageFile::open(config.image, image_size(config.chip, config.pic), image_eraser(config.chip, config.pic));
    if (!image)
        return image.error();
    std::unique_ptr<ImageFile> behind;
    if (config.chip == ChipKind::passthrough) {
        auto opened =
            ImageFile::open(config.eeprom_image, image_size(ChipKind::c24c16), image_eraser(ChipKind::c24c16));
        if (!opened)
            return opened.error();
        behind = std::move(*opened);
    }
    std::unique_ptr<Board> board(new Board(config, base, std::move(*image), std::move(behind)));
    if (host::Status filled = board->fill_socket(); !filled)
        return filled.error();
    return board;
}

Board::Board(const BoardConfig& config, int base, std::unique_ptr<ImageFile> image, std::unique_ptr<ImageFile> behind)
    : config_(config),
      wires_(WireBits::of(config.wiring)),
      always_powered_(is_eeprom(config.chip) && config.eeprom_power == EepromPower::always),
      base_(base),
      shadow_(*this, base),
      image_(std::move(image)),
      behind_(std::move(behind))
{}

host::Status Board::fill_socket()
{
    auto chip = make_chip(config_, *image_, behind_.get(), &log_);
    if (!chip)
        return chip.error();
    chip_ = std::move(*chip);
    auto changes = SocketChanges::prepare(config_, &log_);
    if (!changes)
        return changes.error();
    changes_ = std::move(*changes);
    if (config_.serial_port)
        uart_.emplace(config_.serial_in);
    if (!config_.trace.empty()) {
        auto vcd = VcdWriter::open(config_.trace, {"power", "mclr", "clock", "data", "data_out", "clock_f", "data_f"});
        if (!vcd)
            return vcd.error();
        vcd_ = std::move(*vcd);
    }
    pins_ = Pins{};
    update_lines();
    return {};
}

Board::~Board() { close(); }

void Board::close()
{
    if (closed_)
        return;
    closed_ = true;
    if (chip_)
        chip_->time_passed(now_ + run_out_ns);
    if (vcd_)
        vcd_->flush();  // a run that ends in a signal handler frees nothing
}

void Board::access(BoardTime ns)
{
    ++accesses_;
    advance(ns);
}

int Board::slot_at(int port) const
{
    int slot = port - base_;
    if (slot < 0 || slot >= slot_count)
        host::no_such_register("the simulated board", port, base_, slot_count);
    return slot;
}

void Board::latch(int slot, std::uint8_t byte)
{
    registers_[slot] = byte;
    update_lines();
}

void Board::drive(host::LineMask levels, host::DriveHints hints)
{
    shadow_.drive_through(levels, hints, [this](int port, std::uint8_t byte) { out(port, byte); });
}

host::LineMask Board::sense()
{
    return shadow_.sense_through([this](int port) { return in(port); });
}

void Board::out(int port, std::uint8_t byte)
{
    access(access_ns);
    int slot = slot_at(port);
    if (uart_ && (Uart::owns(slot) || slot == line_control_slot))
        uart_->write(slot, byte, now_);
    if ((uart_ && Uart::owns(slot)) || slot == status_slot || slot == modem_status_slot)
        return;  // the UART's own, or a read-only register
    latch(slot, byte);
}

std::uint8_t Board::in(int port)
{
    access(access_ns);
    int slot = slot_at(port);
    if (uart_ && Uart::owns(slot))
        return uart_->read(slot);
    return read_register(slot);
}

// The bit-bang pins are kept where lp_cfg's pin numbers put them.
std::uint8_t Board::clock_pins(std::uint8_t pins, BoardTime ns)
{
    access(ns);
    std::uint8_t read = read_register(bit_bang_slot);
    latch(bit_bang_slot, pins);
    return read;
}

void Board::drive_pins(std::uint8_t pins)
{
    access(access_ns);
    latch(bit_bang_slot, pins);
}

std::uint8_t Board::read_pins()
{
    access(access_ns);
    return read_register(bit_bang_slot);
}

bool Board::busy_wait(std::uint64_t ns)
{
    advance(ns);
    return false;
}

void Board::wait_ms(unsigned ms) { advance(ms * ns_per_ms); }

void Board::wait_s(unsigned s) { advance(s * 1000 * ns_per_ms); }

void Board::advance(BoardTime ns)
{
    const BoardTime until = now_ + ns;
    while (changes_.due(until)) {
        now_ = changes_.next_time();
        if (chip_)
            chip_->time_passed(now_);
        change_chip();
    }
    now_ = until;
    if (chip_)
        chip_->time_passed(now_);
    if (uart_)
        uart_->time_passed(now_);
}

// The chip taken out keeps in its image all it has stored, as at the close; the
// one put in starts unpowered, whatever the lines are, and hears them as a chip
// does at power-up.
void Board::change_chip()
{
    if (chip_)
        chip_->time_passed(now_ + run_out_ns);
    SocketChanges::Fill fill = changes_.take();
    chip_ = std::move(fill.chip);
    image_ = std::move(fill.image);
    pins_ = Pins{};
    update_lines();
}

// Only as far as the chip's own work needs: a script fed to the console at
// once then runs as if typed, and a longer pause would end a pass-through
// transfer that its next line continues (the loader gives up after 50 ms).
void Board::console_waits()
{
    BoardTime until = chip_ ? chip_->busy_until() : 0;
    if (until > now_)
        advance(until - now_);
}

void Board::update_lines()
{
    lines_.power = wires_.power.level(registers_);
    lines_.mclr = wires_.mclr.level(registers_);
    lines_.clock = wires_.clock.level(registers_);
    lines_.data_out = wires_.data.level(registers_);
    notify_chip();
    lines_.data = pins_.data;
    lines_.clock_f = wires_.clock_f.level(lines_.clock);
    lines_.data_f = wires_.data_f.level(lines_.data);
    trace();
}

// The chip hears every change; when its own pull then moves the wire, it hears
// that too.
void Board::notify_chip()
{
    const Pins driven{always_powered_ || lines_.power, lines_.mclr, lines_.clock, lines_.data_out};
    for (int round = 0; round < 4; ++round) {
        Pins now = driven;
        now.data = driven.data && !chip_pulls_data();
        if (now == pins_)
            return;
        Pins before = pins_;
        pins_ = now;
        if (chip_)
            chip_->lines_changed(before, now, now_);
    }
}

// The bit-bang slot's pins read back as driven, the sense inputs among them as
// their lines are.
std::uint8_t Board::read_register(int slot) const
{
    bool input = slot == status_slot || slot == modem_status_slot;
    if (!input && slot != bit_bang_slot)
        return registers_[slot];  // the output latches read back
    std::uint8_t byte = input ? released_byte(slot) : registers_[slot];
    byte = wires_.clock_f_bit.show(byte, slot, lines_.clock_f);
    return wires_.data_f_bit.show(byte, slot, lines_.data_f);
}

void Board::record_trace()
{
    if (recording_ && (history_.empty() || !(history_.back().lines == lines_)))
        history_.push_back({now_, lines_});
    if (vcd_)
        vcd_->sample(now_,
                     static_cast<std::uint32_t>(lines_.power | lines_.mclr << 1 | lines_.clock << 2 | lines_.data << 3 |
                                                lines_.data_out << 4 | lines_.clock_f << 5 | lines_.data_f << 6));
}

}  // namespace sim
