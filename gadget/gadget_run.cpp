#include "gadget/gadget_run.h"

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include "gadget/descriptors.h"
#include "gadget/ft232r_device.h"
#include "gadget/gadgetfs.h"
#include "host/real_time.h"
#include "pins/lp_cfg.h"
#include "sim/board_file.h"
#include "sim/open_board.h"

namespace gadget {

namespace {

constexpr std::uint8_t set_configuration = 9, get_descriptor = 6, set_interface = 11;
constexpr std::uint8_t string_type = 3;
constexpr std::uint8_t standard_type = 0x00, type_mask = 0x60;

// Interrupts an endpoint thread's call: caught by a handler that does nothing,
// installed without SA_RESTART.
constexpr int wake_signal = SIGUSR2;

void woken(int) {}

void catch_wake_signal()
{
    struct sigaction action = {};
    action.sa_handler = woken;
    sigemptyset(&action.sa_mask);
    sigaction(wake_signal, &action, nullptr);
}

// The device and what the threads that serve its endpoints share with it.
struct Shared {
    explicit Shared(std::unique_ptr<Ft232rDevice> d) : device(std::move(d)) {}
    std::mutex lock;
    std::condition_variable changed;
    std::unique_ptr<Ft232rDevice> device;
    std::uint64_t start_ns = host::monotonic_ns();
    std::atomic<bool> stopping{false};
    std::uint64_t elapsed() const { return host::monotonic_ns() - start_ns; }
};

// Bulk OUT, a packet a read: taken once the chip's buffer has room for it, as
// the chip takes a packet only then.
void serve_out(Shared& s, int fd)
{
    std::uint8_t packet[64];
    for (;;) {
        ssize_t n = ::read(fd, packet, sizeof packet);
        if (s.stopping)
            return;
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return;  // off the bus
        std::unique_lock held(s.lock);
        s.changed.wait(held, [&] { return s.stopping || s.device->room() >= static_cast<std::size_t>(n); });
        if (s.stopping)
            return;
        s.device->catch_up(s.elapsed());
        s.device->take_out(packet, static_cast<std::size_t>(n));
        s.changed.notify_all();
    }
}

// Bulk IN: a full packet as soon as there are 62 bytes, else what there is when
// the latency timer runs out; never before the board has reached the time of
// its last sample.
void serve_in(Shared& s, int fd)
{
    for (;;) {
        std::vector<std::uint8_t> packet;
        sim::BoardTime ready;
        {
            std::unique_lock held(s.lock);
            auto timer = std::chrono::milliseconds(s.device->latency_ms());
            s.changed.wait_for(held, timer, [&] { return s.stopping || s.device->full_packet_waiting(); });
            if (s.stopping)
                return;
            if (s.device->serial_mode())
                s.device->catch_up(s.elapsed());
            packet = s.device->in_packet();
            ready = s.device->now();
            s.changed.notify_all();
        }
        host::wait_until(s.start_ns + ready);
        ssize_t n;
        do
            n = ::write(fd, packet.data(), packet.size());
        while (n < 0 && errno == EINTR && !s.stopping);
        if (n < 0 || s.stopping)
            return;
    }
}

// An endpoint's thread, started when the host sets the configuration and
// started again after the bus has dropped it.
class Endpoint {
public:
    Endpoint(std::string path, std::uint8_t address, void (*serve)(Shared&, int))
        : path_(std::move(path)),
          address_(address),
          serve_(serve)
    {}
    host::Status start(Shared& s)
    {
        if (running_)
            return {};
        if (thread_.joinable())
            thread_.join();
        host::Result<FileHandle> file = open_endpoint(path_, endpoint_descriptors(address_));
        if (!file)
            return file.error();
        file_ = std::move(*file);
        running_ = true;
        thread_ = std::thread([this, &s] {
            serve_(s, file_.get());
            running_ = false;
        });
        return {};
    }
    // A thread in an endpoint call holds the endpoint, and gadgetfs waits for it
    // before the device can leave the bus: the call is interrupted (wake_signal).
    void stop(Shared& s)
    {
        s.stopping = true;
        {
            std::lock_guard held(s.lock);
            s.changed.notify_all();
        }
        while (running_) {
            pthread_kill(thread_.native_handle(), wake_signal);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (thread_.joinable())
            thread_.join();
    }

private:
    std::string path_;
    std::uint8_t address_;
    void (*serve_)(Shared&, int);
    FileHandle file_;
    std::thread thread_;
    std::atomic<bool> running_{false};
};

std::string folder_of(const std::string& path)
{
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "./" : path.substr(0, slash + 1);
}

host::Result<std::unique_ptr<Ft232rDevice>> open_device(const RunOptions& options)
{
    Wiring wiring;
    host::Result<int> read = lpb_cfg_read(options.lp_cfg.c_str(), wiring);
    if (!read)
        return read.error();
    if (*read < 0)
        return host::Failure{2, "no board file " + options.lp_cfg};
    host::Result<sim::BoardConfig> config = sim::read_board_file(options.board, sim::host_setup(wiring));
    if (!config)
        return config.error();
    int base = wiring.base & 0xFFFF;
    host::Result<std::unique_ptr<sim::Board>> board = sim::Board::open(*config, base);
    if (!board)
        return board.error();
    return std::make_unique<Ft232rDevice>(std::move(*board), config->serial_port, base);
}

void report(Shared& s, const char* when)
{
    std::lock_guard held(s.lock);
    const sim::Lines& l = s.device->board().lines();
    const BusCounts& c = s.device->counts();
    std::printf(
        "ft232r_gadget: %s: power %d, mclr %d, clock %d, data %d; OUT %llu packets (%llu bytes), "
        "IN %llu packets (%llu short, %llu bytes), %llu control requests\n",
        when, l.power, l.mclr, l.clock, l.data, static_cast<unsigned long long>(c.out_packets),
        static_cast<unsigned long long>(c.out_bytes), static_cast<unsigned long long>(c.in_packets),
        static_cast<unsigned long long>(c.in_short), static_cast<unsigned long long>(c.in_bytes),
        static_cast<unsigned long long>(c.control));
    std::fflush(stdout);
}

class Bus {
public:
    Bus(Shared& s, const RunOptions& options)
        : s_(s),
          serial_(options.serial),
          in_(folder_of(options.controller) + "ep1in-bulk", bulk_in, serve_in),
          out_(folder_of(options.controller) + "ep2out-bulk", bulk_out, serve_out)
    {}
    Bus(const Bus&) = delete;
    Bus& operator=(const Bus&) = delete;

    void stop()
    {
        in_.stop(s_);
        out_.stop(s_);
    }

    host::Status setup(int controller, const Setup& setup)
    {
        Reply reply = (setup.request_type & type_mask) == standard_type ? standard(setup) : vendor(setup);
        if (!reply.stall && setup.request == set_configuration && (setup.request_type & type_mask) == standard_type &&
            setup.value != 0) {
            if (host::Status in = in_.start(s_); !in)
                return in;
            if (host::Status out = out_.start(s_); !out)
                return out;
        }
        answer(controller, setup, reply);  // a host that went away meanwhile is not this run's failure
        return {};
    }

private:
    Reply standard(const Setup& setup)
    {
        if (setup.request == set_configuration || setup.request == set_interface)
            return {};
        if (setup.request == get_descriptor && (setup.value >> 8) == string_type) {
            std::optional<std::vector<std::uint8_t>> text =
                string_descriptor(static_cast<std::uint8_t>(setup.value), serial_);
            if (text) {
                if (text->size() > setup.length)
                    text->resize(setup.length);
                return {false, *text};
            }
        }
        return {true, {}};
    }
    Reply vendor(const Setup& setup)
    {
        std::lock_guard held(s_.lock);
        s_.device->catch_up(s_.elapsed());
        Reply reply = s_.device->control(setup);
        s_.changed.notify_all();
        return reply;
    }

    Shared& s_;
    std::string serial_;
    Endpoint in_, out_;
};

// Until SIGTERM, SIGINT or SIGHUP; SIGUSR1 reports.
bool signalled_to_end(int signals, Shared& s)
{
    signalfd_siginfo info;
    if (::read(signals, &info, sizeof info) != sizeof info)
        return false;
    if (info.ssi_signo == SIGUSR1) {
        report(s, "now");
        return false;
    }
    return true;
}

}  // namespace

host::Status run(const RunOptions& options, int signals)
{
    host::Result<std::unique_ptr<Ft232rDevice>> device = open_device(options);
    if (!device)
        return device.error();
    // Left to the end of the process, which follows this run at once: the
    // endpoint threads may still be in a call that uses them.
    Shared& s = *new Shared(std::move(*device));
    catch_wake_signal();
    host::Result<FileHandle> controller = open_controller(options.controller, controller_descriptors());
    if (!controller)
        return controller.error();
    Bus& bus = *new Bus(s, options);
    std::printf("ft232r_gadget: on the bus as USB %04x:%04x serial %s\n", ftdi_vendor, ft232r_product,
                options.serial.c_str());
    std::fflush(stdout);
    host::Status status;
    while (status) {
        pollfd fds[2] = {{signals, POLLIN, 0}, {controller->get(), POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if ((fds[0].revents & POLLIN) && signalled_to_end(signals, s))
            break;
        if (!(fds[1].revents & POLLIN))
            continue;
        for (const Event& e : read_events(controller->get()))
            if (e.kind == Event::Kind::setup && status)
                status = bus.setup(controller->get(), e.setup);
    }
    report(s, "end");
    bus.stop();
    // Kept locked: no thread touches the board once it is closed.
    s.lock.lock();
    s.device->close();
    std::string failure = s.device->board().close_failure();
    if (!status || failure.empty())
        return status;
    return host::Failure{1, failure};
}

}  // namespace gadget
