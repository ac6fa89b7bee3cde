// Stands in for the kernel under the port-device backends: answers from a script
// and keeps every call, in order, with the value that crossed it (the byte or
// line bits passed or answered, the speed set).
#pragma once

#include <asm/termbits.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "host/device_calls.h"

namespace support {

struct Call {
    std::string name;
    long value = 0;
    bool operator==(const Call&) const = default;
};

inline void PrintTo(const Call& c, std::ostream* os)
{
    *os << c.name << "(0x" << std::hex << c.value << std::dec << ")";
}

class FakeKernel : public host::DeviceCalls {
public:
    static constexpr int fd = 7;

    int open(const std::string&, int flags) override
    {
        calls.push_back({"open", flags});
        exclusive_ = false;
        return open_error ? -open_error : fd;
    }

    int ioctl(int, unsigned long request, void* arg) override
    {
        std::string name = name_of(request);
        if (auto e = errors.find(name); e != errors.end()) {
            calls.push_back({name, 0});
            return -e->second;
        }
        if (request == PPCLAIM && exclusive_ && port_registered) {
            calls.push_back({name, 0});
            return -ENXIO;  // "cannot grant exclusive access for device ppdev0"
        }
        auto* settings = static_cast<termios2*>(arg);
        if (request == TCSETS2 && named_rates_only && (settings->c_cflag & CBAUD) == BOTHER) {
            calls.push_back({name, static_cast<long>(settings->c_ospeed)});
            return -EINVAL;
        }
        calls.push_back({name, exchange(request, arg)});
        return 0;
    }

    long read(int, void* buffer, std::size_t) override
    {
        if (input.empty() && end_of_file) {
            calls.push_back({"read", 0});
            return 0;
        }
        if (input.empty()) {
            calls.push_back({"read", -1});
            return -EAGAIN;
        }
        *static_cast<std::uint8_t*>(buffer) = input.front();
        input.pop_front();
        calls.push_back({"read", *static_cast<std::uint8_t*>(buffer)});
        return 1;
    }

    int wait_readable(int, int timeout_ms) override
    {
        calls.push_back({"poll", timeout_ms});
        if (poll_error)
            return -poll_error;
        return input.empty() ? 0 : 1;
    }

    void close(int) override { calls.push_back({"close", 0}); }

    int lock(int) override
    {
        calls.push_back({"flock", 0});
        return lock_error ? -lock_error : 0;
    }
    std::string lock_holder(int) override { return holder; }

    std::string group_of(const std::string&) override { return group; }

    std::optional<std::string> read_text(const std::string& path) override
    {
        auto it = files.find(path);
        if (it == files.end())
            return std::nullopt;
        return it->second;
    }

    // The folders are those the paths of `files` pass through.
    std::vector<std::string> list_folder(const std::string& path) override
    {
        std::string prefix = path + "/";
        std::set<std::string> names;
        for (const auto& [file, text] : files)
            if (file.rfind(prefix, 0) == 0)
                names.insert(file.substr(prefix.size(), file.find('/', prefix.size()) - prefix.size()));
        return {names.begin(), names.end()};
    }

    int ioperm(unsigned long from, unsigned long num, bool on) override
    {
        calls.push_back({"ioperm " + std::to_string(num) + (on ? " on" : " off"), static_cast<long>(from)});
        return on && ioperm_error ? -ioperm_error : 0;
    }

    unsigned real_uid() override { return uid; }
    unsigned effective_uid() override { return euid; }

    std::string driver_of(const std::string&) override
    {
        calls.push_back({"driver", 0});
        return driver;
    }

    std::chrono::nanoseconds monotonic() override { return now; }

    void sleep_for(std::chrono::nanoseconds length) override
    {
        calls.push_back({"sleep", static_cast<long>(length.count())});
        now += length;
    }

    // The script.
    int open_error = 0;
    // The parallel port behind ppdev. Its registers keep their bytes across
    // releases and opens; the driver's probe at boot leaves 0x04 in the data
    // register. A claim writes the opener's saved control byte, 0x0c (c2 and c3
    // set) for a fresh open, and the PPCLAIM call keeps it as its value.
    std::uint8_t data_register = 0x04;
    std::uint8_t control_register = 0x00;
    // Another ppdev user or the printer driver has registered on the port: ppdev
    // registers an exclusive opener only at its PPCLAIM, which then fails with ENXIO.
    bool port_registered = false;
    int lock_error = 0;                 // the errno flock fails with (EWOULDBLOCK: another program holds it)
    std::string holder;                 // who holds it, as lock_holder tells
    std::map<std::string, int> errors;  // ioctl name -> the errno it fails with
    std::uint8_t status = 0;            // what PPRSTATUS reads
    int modem_lines = 0;                // what TIOCMGET reads
    termios2 line{};                    // what TCGETS2 reads; TCSETS2 sets it
    bool named_rates_only = false;      // TCSETS2 refuses BOTHER, as some drivers do
    std::deque<std::uint8_t> input;     // bytes waiting to be read
    bool end_of_file = false;           // with no input left, read gives 0 (a hung-up tty)
    int poll_error = 0;                 // the errno poll fails with (a hangup)
    std::string group = "dialout";
    std::map<std::string, std::string> files;  // path -> text, for read_text and list_folder
    int ioperm_error = 0;                      // the errno that ioperm(..., on) fails with
    unsigned uid = 1000;                       // real user
    unsigned euid = 1000;                      // effective user
    std::string driver;                        // what driver_of answers
    // The clock: only the backend's sleeps move it.
    std::chrono::nanoseconds now = std::chrono::seconds(1000);
    // A driver that answers TIOCMGET from a copy its device refreshes later:
    // until `status_lag` after the last TIOCMSET, TIOCMGET reads `stale_lines`.
    std::chrono::nanoseconds status_lag{0};
    int stale_lines = 0;

    std::vector<Call> calls;

private:
    static constexpr std::uint8_t fresh_claim_control = 0x0C;

    static std::string name_of(unsigned long request)
    {
        static const std::map<unsigned long, std::string> names = {
            {PPEXCL, "PPEXCL"},         {PPCLAIM, "PPCLAIM"},     {PPRELEASE, "PPRELEASE"}, {PPWDATA, "PPWDATA"},
            {PPWCONTROL, "PPWCONTROL"}, {PPRSTATUS, "PPRSTATUS"}, {TIOCEXCL, "TIOCEXCL"},   {TIOCSBRK, "TIOCSBRK"},
            {TIOCCBRK, "TIOCCBRK"},     {TIOCMSET, "TIOCMSET"},   {TIOCMGET, "TIOCMGET"},   {TCGETS2, "TCGETS2"},
            {TCSETS2, "TCSETS2"},       {TIOCMBIC, "TIOCMBIC"},
        };
        auto it = names.find(request);
        return it == names.end() ? "ioctl " + std::to_string(request) : it->second;
    }

    std::chrono::nanoseconds last_set_ = std::chrono::nanoseconds::min() / 2;
    bool exclusive_ = false;  // PPEXCL asked since the open

    long exchange(unsigned long request, void* arg)
    {
        auto* byte = static_cast<std::uint8_t*>(arg);
        auto* bits = static_cast<int*>(arg);
        auto* settings = static_cast<termios2*>(arg);
        switch (request) {
        case PPEXCL: exclusive_ = true; return 0;
        case PPCLAIM: control_register = fresh_claim_control; return control_register;
        case PPWDATA: return data_register = *byte;
        case PPWCONTROL: return control_register = *byte;
        case PPRSTATUS: return *byte = status;
        case TIOCMSET: last_set_ = now; return *bits;
        case TIOCMBIC: return *bits;
        case TIOCMGET: return *bits = now < last_set_ + status_lag ? stale_lines : modem_lines;
        case TCGETS2: *settings = line; return line.c_ospeed;
        case TCSETS2: line = *settings; return line.c_ospeed;
        default: return 0;
        }
    }
};

}  // namespace support
