#include "pins/lp_io.h"

#include <utility>
#include <vector>

#include "host/backend.h"
#include "host/delay.h"
#include "host/fail.h"
#include "host/interrupt.h"
#include "host/io_ports.h"
#include "host/register_slots.h"
#include "host/sequence.h"

lp_io lpb = {};

namespace {

using host::lines_slot;
using host::modem_status_slot;
using host::status_slot;

// In slot order. The lines slot is an input only where a sense pin is.
constexpr int input_slots[] = {status_slot, lines_slot, modem_status_slot};

unsigned mask_of(int bit) { return 1u << bit_of(bit); }
bool in_use(const lp_io* lpb, int slot) { return (lpb->ports_in_use >> slot) & 1; }
// I/O addresses are 16 bits: a base from 0x8000 up (a PCI card's) is kept in a
// signed field but reaches the backend as the address it was opened with.
int port_of(const lp_io* lpb, int slot) { return (lpb->base & 0xFFFF) + slot; }
bool owed(const lp_io* lpb, int slot) { return (lpb->owed >> slot) & 1; }

bool sensed_on(const lp_io* lpb, int slot) { return (lpb->sensed >> slot) & 1; }

bool read_by_refresh(const lp_io* lpb, int slot)
{
    return in_use(lpb, slot) && (slot != lines_slot || sensed_on(lpb, slot));
}

// The shadow whose refresh is owed (only one at a time), settled by the port layer
// before any other access or wait.
lp_io* owing = nullptr;

// What is being gathered, and for which shadow.
struct Gathered {
    host::Sequence sequence;
    lp_io* shadow = nullptr;
    int depth = 0;
    int pending[register_slots] = {-1, -1, -1, -1, -1, -1, -1};  // the sample `last` waits for
    std::vector<std::function<void()>> afters;
    int run = 0;        // the number of the run being gathered
    host::Samples ran;  // the samples of the last run
};
Gathered gathered;

void run_hook() { lpb_run(gathered.shadow); }

bool gathering(const lp_io* lpb) { return host::gathering && gathered.shadow == lpb; }

// Frames gather as they are built; a backend that gathers keeps on until a level
// is needed.
void gather_if_due(lp_io* lpb)
{
    if (gathering(lpb))
        return;
    if (gathered.depth == 0 && !host::io_backend().gathers())
        return;
    if (host::gathering)
        host::run_gathered();  // another shadow's
    gathered.shadow = lpb;
    host::gathering = &gathered.sequence;
    host::gathered_run = run_hook;
}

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
    gather_if_due(lpb);
    if (gathering(lpb))
        gathered.pending[slot] = gathered.sequence.sample(port_of(lpb, slot));
    else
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

// A register whose `last` byte is a sample not run yet is written unless the
// sample shows the wanted byte, as the flush would decide with the byte in hand.
// The sample of `slot` is not run yet.
bool waits_for_sample(const lp_io* lpb, int slot) { return gathering(lpb) && gathered.pending[slot] >= 0; }

void write_slot(lp_io* lpb, int slot)
{
    auto byte = static_cast<unsigned char>(lpb->wanted[slot]);
    if (waits_for_sample(lpb, slot)) {
        gathered.sequence.rewrite(port_of(lpb, slot), byte, gathered.pending[slot]);
        gathered.pending[slot] = -1;
    } else if (gathering(lpb)) {
        gathered.sequence.write(port_of(lpb, slot), byte);
    } else {
        out_byte(port_of(lpb, slot), byte);
    }
    lpb->last[slot] = lpb->wanted[slot];
}

// A byte still to be sampled may differ from anything.
bool differs(const lp_io* lpb, int slot) { return waits_for_sample(lpb, slot) || lpb->wanted[slot] != lpb->last[slot]; }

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
// lines slot's outputs are another matter: its shadow keeps what was written.
void lpb_flush(lp_io* lpb)
{
    host::stop_if_interrupted();  // a frame may gather for long without a port call
    for (int slot : input_slots)
        if (owed(lpb, slot) && slot != lines_slot)
            lpb->last[slot] = lpb->wanted[slot];
    lpb->owed = 0;
    stop_owing(lpb);
    gather_if_due(lpb);
    for (int slot = 0; slot < register_slots; ++slot)
        if (in_use(lpb, slot) && differs(lpb, slot))
            write_slot(lpb, slot);
}

void lpb_refresh(lp_io* lpb)
{
    for (int slot : input_slots)
        if (read_by_refresh(lpb, slot))
            lpb->owed = static_cast<std::int16_t>(lpb->owed | (1 << slot));
    if (lpb->owed)
        owe(lpb);
}

PinSample lpb_sample(lp_io* lpb, int bit)
{
    if (bit < 0 || slot_of(bit) >= register_slots)
        return {-1, -1, bit, 0};
    int slot = slot_of(bit);
    if (owed(lpb, slot)) {
        // The read is a port access of its own: the other input slot, if owed, must
        // not be settled by it.
        host::owed_read = nullptr;
        read_slot(lpb, slot);
        if (lpb->owed)
            host::owed_read = settle_owing;
    }
    if (waits_for_sample(lpb, slot))
        return {gathered.run, gathered.pending[slot], bit, 0};
    int level = (lpb->last[slot] & mask_of(bit)) != 0;
    return {-1, -1, bit, (bit & pin_inverted) ? !level : level};
}

int lpb_level(lp_io* lpb, const PinSample& sample)
{
    if (sample.run < 0)
        return sample.level;
    if (sample.run == gathered.run && gathering(lpb))
        lpb_run(lpb);
    if (sample.run != gathered.run - 1)
        host::fail(1, "internal error: a line sample was looked at after a later sequence ran");
    int level = (gathered.ran[static_cast<std::size_t>(sample.sample)] & mask_of(sample.pin)) != 0;
    return (sample.pin & pin_inverted) ? !level : level;
}

int lpb_test(lp_io* lpb, int bit) { return lpb_level(lpb, lpb_sample(lpb, bit)); }

void lpb_gather_begin(lp_io* lpb)
{
    ++gathered.depth;
    gather_if_due(lpb);
}

void lpb_gather_end(lp_io* lpb)
{
    if (gathered.depth > 0 && --gathered.depth == 0 && !host::io_backend().gathers())
        lpb_run(lpb);
}

void lpb_after(std::function<void()> then)
{
    if (host::gathering && !gathered.sequence.empty())
        gathered.afters.push_back(std::move(then));
    else
        then();
}

// The samples land in `last` as each read would have left it; what waited for
// them runs after.
void lpb_run(lp_io* lpb)
{
    if (!gathering(lpb))
        return;
    host::Sequence sequence = std::move(gathered.sequence);
    gathered.sequence = {};
    host::gathering = nullptr;
    host::gathered_run = nullptr;
    {
        host::PortCall call;
        gathered.ran = sequence.empty() ? host::Samples{} : host::io_backend().run(sequence);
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

void lpb_abandon()
{
    if (host::gathering == &gathered.sequence) {
        host::gathering = nullptr;
        host::gathered_run = nullptr;
    }
    gathered.sequence = {};
    gathered.afters.clear();
    gathered.depth = 0;
    for (int& pending : gathered.pending)
        pending = -1;
    // The shadow holds what the dropped frame would have written: the wire may not.
    if (gathered.shadow)
        lpb_forget(gathered.shadow);
}

void lpb_forget(lp_io* lpb)
{
    // Reads put off are moot as well, whatever state they were left in.
    owing = nullptr;
    host::owed_read = nullptr;
    lpb->owed = 0;
    for (int slot = 0; slot < register_slots; ++slot)
        if (slot != status_slot && slot != modem_status_slot) {
            lpb->last[slot] = static_cast<std::uint16_t>(~lpb->wanted[slot] & 0xFF);
            if (gathered.shadow == lpb)
                gathered.pending[slot] = -1;
        }
}

void reset_lpb()
{
    stop_owing(&lpb);
    if (host::gathering && gathered.shadow == &lpb) {
        host::gathering = nullptr;
        host::gathered_run = nullptr;
    }
    gathered = {};
    lpb = {};
}

void use_wiring(const Wiring& wiring)
{
    lpb.base = wiring.base;
    lpb.ports_in_use = wiring.ports_in_use;
    lpb.sensed = 0;
    for (std::int16_t pin : {wiring.data_f, wiring.clock_f})
        if (pin >= 0)
            lpb.sensed = static_cast<std::int16_t>(lpb.sensed | (1 << slot_of(pin)));
    p_loopcnt = wiring.loopcnt;
}
