/*
 * Hands out serial numbers from a file that several processes may share. take_next locks, reads
 * the current number, stores the one after it and only then returns, so a failure on the way hands
 * out nothing. The store goes through a synced temporary file and a rename, so a reader finds
 * either the old number or the new one, not a half-written file.
 */
#include "pickline/counter_file.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <unistd.h>

#include "host/number_text.h"
#include "pickline/folder_sync.h"

namespace {

// A descriptor closed when it goes.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

host::Failure system_fault(int status, const std::string& what, const std::string& path, int err)
{
    return host::Failure{status, what + " " + path + ": " + std::strerror(err)};
}

// What the file says, or nothing when there is no file.
host::Result<std::optional<std::uint64_t>> read_counter(const std::string& path)
{
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        // Only a missing file means a fresh count; treating another error so would repeat numbers
        // already on chips.
        if (errno == ENOENT)
            return std::optional<std::uint64_t>{};
        return system_fault(2, "cannot read the serial counter", path, errno);
    }
    std::string text;
    char buffer[64];
    for (ssize_t got; (got = ::read(fd.get(), buffer, sizeof buffer)) != 0;) {
        if (got < 0)
            return system_fault(2, "cannot read the serial counter", path, errno);
        text.append(buffer, static_cast<std::size_t>(got));
        // Ends the reading after at most 128 bytes when the path names some large file by mistake.
        if (text.size() > 64)
            break;
    }
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    std::optional<long long> value = host::whole_number(text, 10);
    // Tested apart from the conversion, so a sign or a blank is refused whatever whole_number
    // accepts.
    bool digits_only = !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
    if (!value || !digits_only || *value == LLONG_MAX)
        return host::Failure{2, path + ": the serial counter holds \"" + text.substr(0, 40) +
                                    "\", not the next serial number; write the number the next chip is to take "
                                    "into it (one decimal number), or delete it to start from serial_start"};
    return std::optional<std::uint64_t>{static_cast<std::uint64_t>(*value)};
}

host::Status write_counter(const std::string& path, std::uint64_t next)
{
    const std::string tmp = path + ".tmp";
    const std::string text = std::to_string(next) + "\n";
    {
        // Scoped so that the descriptor is closed before the rename; the fsync must come before it
        // too, or the new name could outlast a power cut without its bytes.
        Fd fd(::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
        if (fd.get() < 0)
            return system_fault(1, "cannot write the serial counter", tmp, errno);
        ssize_t wrote = ::write(fd.get(), text.data(), text.size());
        if (wrote != static_cast<ssize_t>(text.size()))
            return system_fault(1, "cannot write the serial counter", tmp, wrote < 0 ? errno : ENOSPC);
        if (::fsync(fd.get()) != 0)
            return system_fault(1, "cannot sync the serial counter", tmp, errno);
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0)
        return system_fault(1, "cannot rename " + tmp + " to", path, errno);
    return sync_folder_of(path);
}

}  // namespace

host::Result<std::uint64_t> take_next(const std::string& path, std::uint64_t start, std::uint64_t step)
{
    const std::string lock_path = path + ".lock";
    // The lock has a file of its own because the rename replaces the counter: a lock on the old
    // one would not stop a process that opens the new.
    Fd lock(::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
    if (lock.get() < 0)
        return system_fault(1, "cannot open the serial counter's lock", lock_path, errno);
    while (::flock(lock.get(), LOCK_EX) != 0)
        if (errno != EINTR)
            return system_fault(1, "cannot lock the serial counter", lock_path, errno);
    host::Result<std::optional<std::uint64_t>> held = read_counter(path);
    if (!held)
        return held.error();
    const std::uint64_t number = held->value_or(start);
    // Compared before adding, since the unsigned sum would wrap: with step 1 the last number that
    // passes is UINT64_MAX - 1.
    if (number > UINT64_MAX - step)
        return host::Failure{2, path + ": the serial counter stands at " + std::to_string(number) +
                                    ", and the number after it does not fit 64 bits"};
    if (host::Status written = write_counter(path, number + step); !written)
        return written.error();
    return number;
}
