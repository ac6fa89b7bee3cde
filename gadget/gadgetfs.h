// A userspace USB device through gadgetfs: the controller file (ep0), which
// takes the descriptors and gives the bus's events and control requests, and
// the endpoint files, which take or give one packet a call.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gadget/ft232r_device.h"
#include "host/result.h"

namespace gadget {

struct Event {
    enum class Kind { nop, connect, disconnect, setup, suspend, other };
    Kind kind = Kind::nop;
    Setup setup;
};

class FileHandle {
public:
    FileHandle() = default;
    explicit FileHandle(int fd) : fd_(fd) {}
    FileHandle(FileHandle&& other) noexcept : fd_(other.release()) {}
    FileHandle& operator=(FileHandle&& other) noexcept;
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle();
    int get() const { return fd_; }
    int release();

private:
    int fd_ = -1;
};

// The controller file with the device's descriptors written to it: the device
// is on the bus from then on, until the file is closed.
host::Result<FileHandle> open_controller(const std::string& path, const std::vector<std::uint8_t>& descriptors);
// The events a read gives (blocks until there is one); empty on an error.
std::vector<Event> read_events(int controller);
// The answer to the last setup: its data (an IN request), the status stage (an
// OUT one), or a stall.
bool answer(int controller, const Setup& setup, const Reply& reply);

// An endpoint file, its descriptors written: only once the host has set the
// configuration, when the bus speed is known.
host::Result<FileHandle> open_endpoint(const std::string& path, const std::vector<std::uint8_t>& descriptors);

}  // namespace gadget
