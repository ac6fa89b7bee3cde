#include "pins/line_state.h"

#include <utility>
#include <vector>

#include "host/fail.h"
#include "host/interrupt.h"
#include "host/sequence.h"
#include "pins/port_lines.h"

namespace {

using host::LineMask;

LineMask mask_of(const LineState* lpb, int pin)
{
    int line = port_line(pin, lpb->bit_bang);
    return line < 0 ? 0 : host::line_bit(line);
}

bool level_of(LineMask lines, LineMask mask, int pin)
{
    bool level = (lines & mask) != 0;
    return (pin & pin_inverted) ? !level : level;
}

bool gathering(const LineState* lpb) { return lpb->gathered.active; }

// Only a backend that gathers has anything gathered: it keeps on until a level
// is needed. Any other gets each access as it comes, as if frames had no bounds.
void gather_if_due(LineState* lpb)
{
    if (!gathering(lpb) && lpb->gathers())
        lpb->gathered.active = true;
}

// Straight to a backend that does not gather: nothing is gathered, and a sense
// owed is settled before (take_sense makes it).
void port_drive(LineState* lpb, LineMask levels, host::DriveHints hints)
{
    host::PortCall call;
    lpb->backend().drive(levels, hints);
}

LineMask port_sense(LineState* lpb)
{
    host::PortCall call;
    return lpb->backend().sense();
}

void take_sense(LineState* lpb)
{
    lpb->owing = false;
    gather_if_due(lpb);
    if (gathering(lpb))
        lpb->gathered.pending = lpb->gathered.sequence.sample();
    else
        lpb->known = port_sense(lpb);
}

// The lines `known` holds are a sample not run yet.
bool waits_for_sample(const LineState* lpb) { return gathering(lpb) && lpb->gathered.pending >= 0; }

}  // namespace

void LineState::settle_owed_read()
{
    if (owing)
        take_sense(this);
}

void LineState::run_gathered() { lpb_run(this); }

void lpb_write(LineState* lpb, int bit, int val)
{
    LineMask mask = mask_of(lpb, bit);
    if (!mask)
        return;
    if (bit & pin_inverted)
        val = !val;
    if (val)
        lpb->levels |= mask;
    else
        lpb->levels &= ~mask;
}

// A sense still owed then is never looked at: it is not made, and the backend
// takes the sense lines as being where they should be. One whose sample is
// gathered already is another matter: the backend has the lines it read.
void lpb_flush(LineState* lpb)
{
    host::stop_if_interrupted();  // a frame may gather for long without a port call
    bool unread = lpb->owing && !waits_for_sample(lpb);
    lpb->owing = false;
    gather_if_due(lpb);
    bool due = lpb->forgotten || waits_for_sample(lpb) || lpb->levels != lpb->known;
    if (due) {
        host::DriveHints hints{unread, lpb->forgotten};
        if (gathering(lpb))
            lpb->gathered.sequence.drive(lpb->levels, hints);
        else
            port_drive(lpb, lpb->levels, hints);
    }
    lpb->known = lpb->levels;
    lpb->gathered.pending = -1;
    lpb->forgotten = false;
}

void lpb_refresh(LineState* lpb)
{
    if (lpb->sensed)
        lpb->owing = true;
}

PinSample lpb_sample(LineState* lpb, int bit)
{
    LineMask mask = mask_of(lpb, bit);
    if (!mask)
        return {-1, -1, bit, 0};
    bool sense_line = (lpb->sensed & mask) != 0;
    if (lpb->owing && sense_line)
        take_sense(lpb);
    if (sense_line && waits_for_sample(lpb))
        return {lpb->gathered.run, lpb->gathered.pending, bit, 0};
    return {-1, -1, bit, level_of(lpb->known, mask, bit)};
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
    return level_of(gathered.ran[static_cast<std::size_t>(sample.sample)], mask_of(lpb, sample.pin), sample.pin);
}

int lpb_test(LineState* lpb, int bit) { return lpb_level(lpb, lpb_sample(lpb, bit)); }

bool lpb_ran(const LineState* lpb, const PinSample& sample) { return sample.run < lpb->gathered.run; }

PinSample lpb_mark(const LineState* lpb)
{
    bool waits = gathering(lpb) && !lpb->gathered.sequence.empty();
    return {waits ? lpb->gathered.run : -1, -1, -1, 0};
}

// The sample `known` waits for lands there as the sense would have left it.
// The sequence and the samples
// keep their storage for the next run: a frame allocates nothing once they
// have grown to its size.
void lpb_run(LineState* lpb)
{
    if (!gathering(lpb))
        return;
    LineState::Gathered& gathered = lpb->gathered;
    gathered.active = false;
    {
        host::PortCall call;
        if (gathered.sequence.empty())
            gathered.ran.clear();
        else
            lpb->backend().run(gathered.sequence, gathered.ran, lpb->loop, lpb->verbose);
        gathered.sequence.clear();
    }
    ++gathered.run;
    if (gathered.pending >= 0)
        lpb->known = gathered.ran[static_cast<std::size_t>(gathered.pending)];
    gathered.pending = -1;
}

void lpb_abandon(LineState* lpb)
{
    LineState::Gathered& gathered = lpb->gathered;
    gathered.active = false;
    gathered.sequence.clear();
    gathered.pending = -1;
    // The line state holds what the dropped frame would have driven: the wire may not.
    lpb_forget(lpb);
}

void lpb_forget(LineState* lpb)
{
    // Senses put off are moot as well, whatever state they were left in.
    lpb->owing = false;
    lpb->forgotten = true;
}

void use_wiring(LineState* lpb, const Wiring& wiring)
{
    lpb->bit_bang = on_bit_bang_lines(wiring);
    lpb->sensed = line_use(wiring).sensed;
    lpb->loop.asked = wiring.loopcnt;
}
