#include "pins/lp_io.h"

#include "host/io_ports.h"
#include "host/register_slots.h"
#include "pins/lp_cfg.h"

lp_io lpb = {};

namespace {

using host::lines_slot;
using host::modem_status_slot;
using host::status_slot;

constexpr int input_slots[] = {status_slot, lines_slot, modem_status_slot};

unsigned mask_of(int bit) { return 1u << bit_of(bit); }
bool in_use(const lp_io* lpb, int slot) { return (lpb->ports_in_use >> slot) & 1; }
// I/O addresses are 16 bits: a base from 0x8000 up (a PCI card's) is kept in a
// signed field but reaches the backend as the address it was opened with.
int port_of(const lp_io* lpb, int slot) { return (lpb->base & 0xFFFF) + slot; }
bool owed(const lp_io* lpb, int slot) { return (lpb->owed >> slot) & 1; }
bool on_slot(int pin, int slot) { return pin >= 0 && slot_of(pin) == slot; }
// The lines slot holds outputs too: it is read only when a sense pin is on it.
bool read_by_refresh(const lp_io* lpb, int slot)
{
    if (slot == lines_slot && !on_slot(p_clock_f, slot) && !on_slot(p_data_f, slot))
        return false;
    return in_use(lpb, slot);
}

// The shadow whose refresh is owed (only one at a time), settled by the port layer
// before any other access or wait.
lp_io* owing = nullptr;

void stop_owing(lp_io* lpb)
{
    if (owing == lpb) {
        owing = nullptr;
        host::owed_read = nullptr;
    }
}

void read_slot(lp_io* lpb, int slot)
{
    lpb->owed = static_cast<std::int16_t>(lpb->owed & ~(1 << slot));
    if (!lpb->owed)
        stop_owing(lpb);
    lpb->last[slot] = in_byte(port_of(lpb, slot));
}

// Every owed read, in slot order, as the refresh asked for them. A signal handler
// may find the hook set with no shadow owing (cut off between the two stores).
void settle_owing()
{
    lp_io* lpb = owing;
    host::owed_read = nullptr;
    if (!lpb)
        return;
    stop_owing(lpb);
    for (int slot : input_slots)
        if (owed(lpb, slot))
            read_slot(lpb, slot);
}

void owe(lp_io* lpb)
{
    if (owing != lpb)
        host::settle_owed_read();
    owing = lpb;
    host::owed_read = settle_owing;
}

}  // namespace

void lpb_write(lp_io* lpb, int bit, int val)
{
    if (bit < 0)
        return;
    int slot = slot_of(bit);
    if (slot >= register_slots)
        return;  // slot 7 has no register in the shadow
    if (bit & pin_inverted)
        val = !val;
    if (val)
        lpb->wanted[slot] |= mask_of(bit);
    else
        lpb->wanted[slot] &= ~mask_of(bit);
}

// After a flush an input slot's shadow holds its wanted byte whatever was read
// before it, so a read still owed then is never looked at: it is not made. The
// lines slot keeps what it last held, so that its outputs are written as they change.
void lpb_flush(lp_io* lpb)
{
    for (int slot : input_slots)
        if (owed(lpb, slot) && slot != lines_slot)
            lpb->last[slot] = lpb->wanted[slot];
    lpb->owed = 0;
    stop_owing(lpb);
    for (int slot = 0; slot < register_slots; ++slot) {
        if (in_use(lpb, slot) && lpb->wanted[slot] != lpb->last[slot]) {
            out_byte(port_of(lpb, slot), static_cast<unsigned char>(lpb->wanted[slot]));
            lpb->last[slot] = lpb->wanted[slot];
        }
    }
}

void lpb_refresh(lp_io* lpb)
{
    for (int slot : input_slots)
        if (read_by_refresh(lpb, slot))
            lpb->owed = static_cast<std::int16_t>(lpb->owed | (1 << slot));
    if (lpb->owed)
        owe(lpb);
}

int lpb_test(lp_io* lpb, int bit)
{
    if (bit < 0 || slot_of(bit) >= register_slots)
        return 0;
    if (owed(lpb, slot_of(bit))) {
        // The read is a port access of its own: the other input slot, if owed, must
        // not be settled by it.
        host::owed_read = nullptr;
        read_slot(lpb, slot_of(bit));
        if (lpb->owed)
            host::owed_read = settle_owing;
    }
    int level = (lpb->last[slot_of(bit)] & mask_of(bit)) != 0;
    return (bit & pin_inverted) ? !level : level;
}

void lpb_forget(lp_io* lpb)
{
    // Reads put off are moot as well, whatever state they were left in.
    owing = nullptr;
    host::owed_read = nullptr;
    lpb->owed = 0;
    for (int slot = 0; slot < register_slots; ++slot)
        if (slot != status_slot && slot != modem_status_slot)
            lpb->last[slot] = static_cast<std::uint16_t>(~lpb->wanted[slot] & 0xFF);
}

void reset_lpb()
{
    stop_owing(&lpb);
    lpb = {};
}
