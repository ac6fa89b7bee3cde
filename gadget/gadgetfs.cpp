#include "gadget/gadgetfs.h"

#include <endian.h>
#include <fcntl.h>
#include <linux/usb/gadgetfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace gadget {

namespace {

constexpr std::uint8_t direction_in = 0x80;

Event::Kind kind_of(int type)
{
    switch (type) {
    case GADGETFS_NOP: return Event::Kind::nop;
    case GADGETFS_CONNECT: return Event::Kind::connect;
    case GADGETFS_DISCONNECT: return Event::Kind::disconnect;
    case GADGETFS_SETUP: return Event::Kind::setup;
    case GADGETFS_SUSPEND: return Event::Kind::suspend;
    default: return Event::Kind::other;
    }
}

host::Result<FileHandle> open_with(const std::string& path, const std::vector<std::uint8_t>& descriptors,
                                   const char* what)
{
    FileHandle file(::open(path.c_str(), O_RDWR | O_CLOEXEC));
    if (file.get() < 0)
        return host::Failure{1, "cannot open " + path + ": " + std::strerror(errno) +
                                    " (is gadgetfs mounted there, and the dummy_hcd module loaded?)"};
    ssize_t n = ::write(file.get(), descriptors.data(), descriptors.size());
    if (n != static_cast<ssize_t>(descriptors.size()))
        return host::Failure{1, std::string("gadgetfs refused the ") + what + " on " + path + ": " +
                                    (n < 0 ? std::strerror(errno) : "short write")};
    return file;
}

}  // namespace

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept
{
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = other.release();
    }
    return *this;
}

FileHandle::~FileHandle()
{
    if (fd_ >= 0)
        ::close(fd_);
}

int FileHandle::release()
{
    int fd = fd_;
    fd_ = -1;
    return fd;
}

host::Result<FileHandle> open_controller(const std::string& path, const std::vector<std::uint8_t>& descriptors)
{
    return open_with(path, descriptors, "device descriptors");
}

host::Result<FileHandle> open_endpoint(const std::string& path, const std::vector<std::uint8_t>& descriptors)
{
    return open_with(path, descriptors, "endpoint descriptors");
}

std::vector<Event> read_events(int controller)
{
    usb_gadgetfs_event raw[8];
    ssize_t n;
    do
        n = ::read(controller, raw, sizeof raw);
    while (n < 0 && errno == EINTR);
    std::vector<Event> events;
    for (ssize_t i = 0; n > 0 && i < n / static_cast<ssize_t>(sizeof raw[0]); ++i) {
        Event e;
        e.kind = kind_of(raw[i].type);
        const usb_ctrlrequest& s = raw[i].u.setup;
        e.setup = {s.bRequestType, s.bRequest, le16toh(s.wValue), le16toh(s.wIndex), le16toh(s.wLength)};
        events.push_back(e);
    }
    return events;
}

// gadgetfs stalls a request when it is answered the wrong way round: a read
// for an IN request, a write for an OUT one.
bool answer(int controller, const Setup& setup, const Reply& reply)
{
    bool in = (setup.request_type & direction_in) != 0;
    std::uint8_t none = 0;
    if (reply.stall)
        return in ? ::read(controller, &none, 0) >= 0 : ::write(controller, &none, 0) >= 0;
    if (in)
        return ::write(controller, reply.data.data(), reply.data.size()) == static_cast<ssize_t>(reply.data.size());
    return ::read(controller, &none, 0) >= 0;
}

}  // namespace gadget
