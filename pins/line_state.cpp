#include "pins/line_state.h"

#include <utility>
#include <vector>

#include "host/fail.h"
#include "host/interrupt.h"
#include "host/register_slots.h"
#include "host/sequence.h"

namespace {

using host::lines_slot;
using host::modem_status_slot;
using host::status_slot;

// In slot order. The lines slot is an input only where a sense pin is.
constexpr int input_slots[] = {status_slot, lines_slot, modem_status_slot};

unsigned mask_of(int bit) { return 1u << bit_of(bit); }
bool in_use(const LineState* lpb, int slot) { return (lpb->ports_in_use >> slot) & 1; }
// I/O addresses are 16 bits: a base from 0x8000 up (a PCI card's) is kept in a
// signed field but reaches the backend as the address it was opened with.
int port_of(const LineState* lpb, int slot) { return (lpb->base & 0xFFFF) + slot; }
bool is_owed(const LineState* lpb, int slot) { return (lpb->owed >> slot) & 1; }

bool sensed_on(const LineState* lpb, int slot) { return (lpb->sensed >> slot) & 1; }

bool read_by_refresh(const LineState* lpb, int slot)
{
    return in_use(lpb, slot) && (slot != lines_slot || sensed_on(lpb, slot));
}

bool gathering(const LineState* lpb) { return lpb->gathered.active; }

// Frames gather as they are built; a backend that gathers keeps on until a level
// is needed.
void gather_if_due(LineState* lpb)
{
    if (gathering(lpb))
        return;
    if (lpb->gathered.depth == 0 && !lpb->backend().gathers())
        return;
    lpb->gathered.active = true;
}

void stop_owing(LineState* lpb) { lpb->owing = false; }

// The shadow's own accesses come after what it has gathered, like any other.
void port_out(LineState* lpb, int port, std::uint8_t byte)
{
    lpb->run_gathered();
    lpb->settle_owed_read();
    host::PortCall call;
    lpb->backend().out(port, byte);
}

std::uint8_t port_in(LineState* lpb, int port)
{
    lpb->run_gathered();
    lpb->settle_owed_read();
    host::PortCall call;
    return lpb->backend().in(port);
}

void read_slot(LineState* lpb, int slot)
{
    lpb->owed = static_cast<std::int16_t>(lpb->owed & ~(1 << slot));
    if (!lpb->owed)
        stop_owing(lpb);
    gather_if_due(lpb);
    if (gathering(lpb))
        lpb->gathered.pending[slot] = lpb->gathered.sequence.sample(port_of(lpb, slot));
    else
        lpb->last[slot] = port_in(lpb, port_of(lpb, slot));
}

void owe(LineState* lpb) { lpb->owing = true; }

// A register whose `last` byte is a sample not run yet is written unless the
// sample shows the wanted byte, as the flush would decide with the byte in hand.
// The sample of `slot` is not run yet.
bool waits_for_sample(const LineState* lpb, int slot) { return gathering(lpb) && lpb->gathered.pending[slot] >= 0; }

void write_slot(LineState* lpb, int slot)
{
    auto byte = static_cast<unsigned char>(lpb->wanted[slot]);
    LineState::Gathered& gathered = lpb->gathered;
    if (waits_for_sample(lpb, slot)) {
        gathered.sequence.rewrite(port_of(lpb, slot), byte, gathered.pending[slot]);
        gathered.pending[slot] = -1;
    } else if (gathering(lpb)) {
        gathered.sequence.write(port_of(lpb, slot), byte);
    } else {
        port_out(lpb, port_of(lpb, slot), byte);
    }
    lpb->last[slot] = lpb->wanted[slot];
}

// A byte still to be sampled may differ from anything.
bool differs(const LineState* lpb, int slot)
{
    return waits_for_sample(lpb, slot) || lpb->wanted[slot] != lpb->last[slot];
}

}  // namespace

// Every owed read, in slot order, as the refresh asked for them.
void LineState::settle_owed_read()
{
    if (!owing)
        return;
    owing = false;
    for (int slot : input_slots)
        if (is_owed(this, slot))
            read_slot(this, slot);
}

void LineState::run_gathered() { lpb_run(this); }

void lpb_write(LineState* lpb, int bit, int val)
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
// lines slot's outputs are another matter: its shadow keeps what was written.
void lpb_flush(LineState* lpb)
{
    host::stop_if_interrupted();  // a frame may gather for long without a port call
    for (int slot : input_slots)
        if (is_owed(lpb, slot) && slot != lines_slot)
            lpb->last[slot] = lpb->wanted[slot];
    lpb->owed = 0;
    stop_owing(lpb);
    gather_if_due(lpb);
    for (int slot = 0; slot < register_slots; ++slot)
        if (in_use(lpb, slot) && differs(lpb, slot))
            write_slot(lpb, slot);
}

void lpb_refresh(LineState* lpb)
{
    for (int slot : input_slots)
        if (read_by_refresh(lpb, slot))
            lpb->owed = static_cast<std::int16_t>(lpb->owed | (1 << slot));
    if (lpb->owed)
        owe(lpb);
}

PinSample lpb_sample(LineState* lpb, int bit)
{
    if (bit < 0 || slot_of(bit) >= register_slots)
        return {-1, -1, bit, 0};
    int slot = slot_of(bit);
    if (is_owed(lpb, slot)) {
        // The read is a port access of its own: the other input slot, if owed, must
        // not be settled by it.
        lpb->owing = false;
        read_slot(lpb, slot);
        if (lpb->owed)
            lpb->owing = true;
    }
    if (waits_for_sample(lpb, slot))
        return {lpb->gathered.run, lpb->gathered.pending[slot], bit, 0};
    int level = (lpb->last[slot] & mask_of(bit)) != 0;
    return {-1, -1, bit, (bit & pin_inverted) ? !level : level};
}

int lpb_level(LineState* lpb, const PinSample& sample)
{
    const LineState::Gathered& gathered = lpb->gathered;
    if (sample.run < 0)
        return sample.level;
    if (sample.run == gathered.run && gathering(lpb))
        lpb_run(lpb);
    if (sample.run != gathered.run - 1)
        host::fail(1, "internal error: a line sample was looked at after a later sequence ran");
    int level = (gathered.ran[static_cast<std::size_t>(sample.sample)] & mask_of(sample.pin)) != 0;
    return (sample.pin & pin_inverted) ? !level : level;
}

int lpb_test(LineState* lpb, int bit) { return lpb_level(lpb, lpb_sample(lpb, bit)); }

void lpb_gather_begin(LineState* lpb)
{
    ++lpb->gathered.depth;
    gather_if_due(lpb);
}

void lpb_gather_end(LineState* lpb)
{
    LineState::Gathered& gathered = lpb->gathered;
    if (gathered.depth > 0 && --gathered.depth == 0 && !lpb->backend().gathers())
        lpb_run(lpb);
}

void lpb_after(LineState* lpb, std::function<void()> then)
{
    if (gathering(lpb) && !lpb->gathered.sequence.empty())
        lpb->gathered.afters.push_back(std::move(then));
    else
        then();
}

// The samples land in `last` as each read would have left it; what waited for
// them runs after.
void lpb_run(LineState* lpb)
{
    if (!gathering(lpb))
        return;
    LineState::Gathered& gathered = lpb->gathered;
    host::Sequence sequence = std::move(gathered.sequence);
    gathered.sequence = {};
    gathered.active = false;
    {
        host::PortCall call;
        gathered.ran = sequence.empty() ? host::Samples{} : lpb->backend().run(sequence, lpb->loop, lpb->verbose);
    }
    ++gathered.run;
    for (int slot = 0; slot < register_slots; ++slot) {
        int& pending = gathered.pending[slot];
        if (pending >= 0)
            lpb->last[slot] = gathered.ran[static_cast<std::size_t>(pending)];
        pending = -1;
    }
    std::vector<std::function<void()>> afters = std::move(gathered.afters);
    gathered.afters.clear();
    for (auto& then : afters)
        then();
    if (gathered.depth > 0)
        gather_if_due(lpb);
}

void lpb_abandon(LineState* lpb)
{
    LineState::Gathered& gathered = lpb->gathered;
    gathered.active = false;
    gathered.sequence = {};
    gathered.afters.clear();
    gathered.depth = 0;
    for (int& pending : gathered.pending)
        pending = -1;
    // The shadow holds what the dropped frame would have written: the wire may not.
    lpb_forget(lpb);
}

void lpb_forget(LineState* lpb)
{
    // Reads put off are moot as well, whatever state they were left in.
    lpb->owing = false;
    lpb->owed = 0;
    for (int slot = 0; slot < register_slots; ++slot)
        if (slot != status_slot && slot != modem_status_slot) {
            lpb->last[slot] = static_cast<std::uint16_t>(~lpb->wanted[slot] & 0xFF);
            lpb->gathered.pending[slot] = -1;
        }
}

void use_wiring(LineState* lpb, const Wiring& wiring)
{
    lpb->base = wiring.base;
    lpb->ports_in_use = wiring.ports_in_use;
    lpb->sensed = 0;
    for (std::int16_t pin : {wiring.data_f, wiring.clock_f})
        if (pin >= 0)
            lpb->sensed = static_cast<std::int16_t>(lpb->sensed | (1 << slot_of(pin)));
    lpb->loop.asked = wiring.loopcnt;
}
