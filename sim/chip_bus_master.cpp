#include "sim/chip_bus_master.h"

namespace sim {

void ChipBusMaster::power(bool on)
{
    Pins next = pins_;
    next.power = on;
    ++t_;
    chip_.lines_changed(pins_, next, t_);
    pins_ = next;
}

// One line change, then the wire as the chip's own pull leaves it.
void ChipBusMaster::set(bool scl, bool sda)
{
    sda_ = sda;
    Pins next = pins_;
    next.clock = scl;
    next.data = wire();
    ++t_;
    if (!(next == pins_))
        chip_.lines_changed(pins_, next, t_);
    pins_ = next;
    for (int settle = 0; settle < 4 && pins_.data != wire(); ++settle) {
        next = pins_;
        next.data = wire();
        chip_.lines_changed(pins_, next, t_);
        pins_ = next;
    }
}

void ChipBusMaster::start()
{
    set(false, true);
    set(true, true);
    set(true, false);
    set(false, false);
}

void ChipBusMaster::stop()
{
    set(false, false);
    set(true, false);
    set(true, true);
}

bool ChipBusMaster::send(std::uint8_t byte)
{
    for (int bit = 7; bit >= 0; --bit) {
        bool b = (byte >> bit) & 1;
        set(false, b);
        set(true, b);
        set(false, b);
    }
    set(false, true);
    set(true, true);
    bool ack = !pins_.data;
    set(false, true);
    return ack;
}

std::uint8_t ChipBusMaster::receive(bool ack)
{
    set(false, true);
    std::uint8_t byte = 0;
    for (int bit = 7; bit >= 0; --bit) {
        set(true, true);
        byte = static_cast<std::uint8_t>((byte << 1) | (pins_.data ? 1 : 0));
        set(false, true);
    }
    set(false, !ack);
    set(true, !ack);
    set(false, !ack);
    return byte;
}

void ChipBusMaster::recover()
{
    for (int i = 0; i < 9; ++i) {
        set(false, true);
        set(true, true);
    }
    set(false, true);
    stop();
}

}  // namespace sim
