// One board's way to its port: the backend in use, the busy loop's calibration,
// and what must happen before any direct access or wait. The line state that
// gathers accesses for the port derives from it and says how: what it has
// gathered runs first, and a read it put off is made. A read put off until its
// result is needed still sees the lines as they were when it was asked for, as
// it is made before any other access or wait: putting it off changes no result,
// and a read nobody looks at costs nothing (on a USB adapter, a transfer of a
// millisecond).
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "host/backend.h"
#include "host/sequence.h"

namespace host {

// The busy loop's calibration: lp_cfg's "loop" (negative: the processor class
// decides), the processor class (-1 until the first wait) and the passes of the
// loop (0: no busy waiting).
struct LoopCalibration {
    std::int16_t asked = -1;
    std::int16_t ucpu = -1;
    std::uint16_t loopcnt = 0;
};

class Port {
public:
    Port() = default;
    virtual ~Port();
    // A port moves with its backend (a fresh run replacing a finished one); one a
    // signal handler may reach through a registry must stay where it is.
    Port(Port&& other) noexcept { *this = std::move(other); }
    Port& operator=(Port&& other) noexcept;

    // The backend in use. Before one is installed (and after it is removed) an
    // idle one that accesses no port and waits in real time.
    PortBackend& backend() const { return *current_; }
    // The old backend goes only once nothing points at it any more: a signal
    // handler that powers the target down may look for the backend at any moment.
    void install(std::unique_ptr<PortBackend> backend);
    void remove() { install(nullptr); }
    bool installed() const { return installed_ != nullptr; }
    // The backend's gathers(), asked once at install: the line state asks it at
    // every access.
    bool gathers() const { return gathers_; }

    LoopCalibration loop;
    // The front end's verbosity (the number of -v; the bench console cycles it 0
    // to 3): the waits trace by it.
    std::int16_t verbose = 0;

    // The sequence being gathered, if any: port accesses and waits join it
    // instead of reaching the backend.
    virtual Sequence* gathering() { return nullptr; }
    // Runs what has been gathered before anything else reaches the port (a
    // direct port access, a console wait, closing).
    virtual void run_gathered() {}
    // Makes a read that was put off, before any other port access or wait.
    virtual void settle_owed_read() {}

private:
    IdleBackend idle_;
    std::unique_ptr<PortBackend> installed_;
    PortBackend* current_ = &idle_;
    bool gathers_ = false;
};

}  // namespace host
