#include "host/device_calls.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "host/tty_driver_name.h"

namespace host {

namespace {

class SystemCalls final : public DeviceCalls {
public:
    int open(const std::string& path, int flags) override
    {
        int fd = ::open(path.c_str(), flags | O_CLOEXEC);
        return fd < 0 ? -errno : fd;
    }

    int ioctl(int fd, unsigned long request, void* arg) override
    {
        int rc = ::ioctl(fd, request, arg);
        return rc < 0 ? -errno : rc;
    }

    long read(int fd, void* buffer, std::size_t count) override
    {
        ssize_t n = ::read(fd, buffer, count);
        return n < 0 ? -errno : n;
    }

    // A hung-up tty polls as readable too (POLLIN with POLLHUP) and then reads
    // end of file for ever: the failure bits are looked at before POLLIN.
    int wait_readable(int fd, int timeout_ms) override
    {
        pollfd p{fd, POLLIN, 0};
        int rc = ::poll(&p, 1, timeout_ms);
        if (rc < 0)
            return errno == EINTR ? 0 : -errno;
        if (p.revents & POLLNVAL)
            return -EBADF;
        if (p.revents & (POLLHUP | POLLERR))
            return -EIO;  // what the kernel answers every other call on a hung-up tty
        return (p.revents & POLLIN) ? 1 : 0;
    }

    void close(int fd) override { ::close(fd); }

    std::string group_of(const std::string& path) override
    {
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0)
            return "";
        const group* g = getgrgid(st.st_gid);
        return g ? g->gr_name : "";
    }

    std::string driver_of(const std::string& device) override { return tty_driver_name(device); }

    std::chrono::nanoseconds monotonic() override { return std::chrono::steady_clock::now().time_since_epoch(); }

    void sleep_for(std::chrono::nanoseconds length) override { std::this_thread::sleep_for(length); }
};

}  // namespace

DeviceCalls& system_calls()
{
    static SystemCalls calls;
    return calls;
}

}  // namespace host
