// Opening a port device: the backend, or why it could not be opened in words a
// user can act on, and what to know of the one opened; and the end of a run
// whose device stopped answering.
#pragma once

#include <memory>
#include <string>

#include "host/backend.h"
#include "host/device_calls.h"
#include "host/result.h"

namespace host {

enum class DeviceKind { parallel, serial };

struct OpenResult {
    std::unique_ptr<PortBackend> backend;  // null when refused
    std::string refusal;                   // what went wrong and what to do
};

// `err` is the errno of the step that failed; the group that owns the device is
// asked of `calls` when the answer is permission denied.
OpenResult refused(DeviceKind kind, const std::string& device, int err, DeviceCalls& calls);

// The device open on `fd` could not be locked (flock's `err`): another program
// drives it, named when the kernel tells who.
OpenResult lock_refused(DeviceKind kind, const std::string& device, int fd, int err, DeviceCalls& calls);

// A tty whose driver has no modem-control lines (a pseudo-terminal, say).
OpenResult no_modem_lines(const std::string& device, int err);

// A tty whose driver cannot hold a break, for a board that takes a line from TxD.
OpenResult cannot_drive_txd(const std::string& device, int err);

// The warning for a board that takes a line from TxD on a tty whose driver
// may only simulate a break.
std::string break_not_held(const std::string& device, const std::string& driver);

// A call on an open device failed: the run cannot go on (status 1).
Failure device_lost(const std::string& device, const char* call, int err);

}  // namespace host
