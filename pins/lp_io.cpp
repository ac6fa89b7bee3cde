#include "pins/lp_io.h"

#include "host/io_ports.h"

lp_io lpb = {};

namespace {

constexpr int status_slot = 1;
constexpr int modem_status_slot = 6;

int slot_of(int bit) { return (bit / 8) % 8; }
unsigned mask_of(int bit) { return 1u << (bit % 8); }
bool in_use(const lp_io* lpb, int slot) { return (lpb->ports_in_use >> slot) & 1; }
// I/O addresses are 16 bits: a base from 0x8000 up (a PCI card's) is kept in a
// signed field but reaches the backend as the address it was opened with.
int port_of(const lp_io* lpb, int slot) { return (lpb->base & 0xFFFF) + slot; }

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

void lpb_flush(lp_io* lpb)
{
    for (int slot = 0; slot < register_slots; ++slot) {
        if (in_use(lpb, slot) && lpb->wanted[slot] != lpb->last[slot]) {
            out_byte(port_of(lpb, slot), static_cast<unsigned char>(lpb->wanted[slot]));
            lpb->last[slot] = lpb->wanted[slot];
        }
    }
}

void lpb_refresh(lp_io* lpb)
{
    if (in_use(lpb, status_slot))
        lpb->last[status_slot] = in_byte(port_of(lpb, status_slot));
    if (in_use(lpb, modem_status_slot))
        lpb->last[modem_status_slot] = in_byte(port_of(lpb, modem_status_slot));
}

int lpb_test(lp_io* lpb, int bit)
{
    if (bit < 0 || slot_of(bit) >= register_slots)
        return 0;
    int level = (lpb->last[slot_of(bit)] & mask_of(bit)) != 0;
    return (bit & pin_inverted) ? !level : level;
}

void reset_lpb() { lpb = {}; }
