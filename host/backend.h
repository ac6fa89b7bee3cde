// Where line changes, samples and waits go: real hardware, the simulated board,
// or a test recorder.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "host/drive_hints.h"
#include "host/line_mask.h"
#include "host/line_use.h"
#include "host/port_lock.h"
#include "host/registers.h"
#include "host/result.h"
#include "host/sequence.h"

namespace host {

struct LoopCalibration;

class PortBackend {
public:
    virtual ~PortBackend() = default;

    // The lines the board uses and senses, told once the port is open: a
    // backend with registers keeps the registers they are in. An FTDI chip or a
    // gpiochip knows its pins from the opening.
    virtual void use_lines(const LineUse&) {}
    // Every line in use to its level in `levels`.
    virtual void drive(LineMask levels, DriveHints hints) = 0;
    // The lines in use as they are now: the sense lines read, the others as driven.
    virtual LineMask sense() = 0;

    // A busy wait of `ns` nominal nanoseconds is about to run. Returns whether the
    // host must really spend it: a board with a virtual clock just counts it.
    virtual bool busy_wait(std::uint64_t ns);
    // Millisecond and whole-second waits are performed by the backend.
    virtual void wait_ms(unsigned ms);
    virtual void wait_s(unsigned s);
    // The bench console waits for its next line, for as long as a person takes.
    // Real hardware needs nothing; a board with a virtual clock lets what is
    // under way finish, as that time would.
    virtual void console_waits() {}
    // The board's clock, in nanoseconds: the system's monotonic clock, or the
    // virtual one of a simulated board.
    virtual std::uint64_t clock_ns() const;

    // Runs a gathered sequence, its samples into `samples` (whose storage a
    // caller keeps from run to run). Unless the backend says otherwise, step by
    // step through drive() and sense() and the waits (with the busy loop of
    // `loop`, traced at `verbose`), each step as it would have come on its own.
    virtual void run(const Sequence& sequence, Samples& samples, const LoopCalibration& loop, int verbose);
    // Whether line changes should be gathered until a sample is needed, rather
    // than run frame by frame: a backend for which each run costs a transfer.
    virtual bool gathers() const { return false; }
    // The port's registers, for a backend that has them; none on an FTDI chip or
    // a gpiochip.
    virtual Registers* registers() { return nullptr; }

    // The connection closes: release the device.
    virtual void close() {}
    // After close(): what a file of the backend's own could not take, as the
    // message that ends the run with status 2 (the simulated board's trace);
    // empty when all of it was written.
    virtual std::string close_failure() const { return {}; }

    // What keeps the device ours while the backend is in use (a lock file, the
    // simulated board's image); it goes after the derived backend has closed.
    void keep(PortLock lock) { lock_ = std::move(lock); }

    // The first failure of the device (unplugged, say), with the message and
    // status the run ends with; none while all is well. Later accesses are
    // still tried (the power-down on the way out tries every line), and what
    // fails then is not kept. A backend that wraps another has that one's.
    virtual const Failure* failure() const { return failure_ ? &*failure_ : nullptr; }

protected:
    void failed(Failure failure)
    {
        if (!failure_)
            failure_ = std::move(failure);
    }

private:
    PortLock lock_;
    std::optional<Failure> failure_;
};

// No connection open: nothing to write to, and time is the wall clock's.
class IdleBackend final : public PortBackend, public Registers {
public:
    Registers* registers() override { return this; }
    void out(int, std::uint8_t) override {}
    std::uint8_t in(int) override { return 0xFF; }
    void drive(LineMask, DriveHints) override {}
    LineMask sense() override { return ~LineMask{0}; }
};

}  // namespace host
