// System calls per clocked bit on the real port backends (ppdev, tty and GPIO
// lines), counted at the kernel seam while a whole 16F84 image is programmed into
// an erased chip. On GPIO lines each libgpiod value call is one ioctl, and the
// fake gpiochip makes each one port access of the board.
// The simulated board stands behind a stand-in kernel, so every call carries a real
// line change or sample and the chip answers as it would; the waits pass in board
// time. On a USB-serial adapter each call is a transfer of about a millisecond:
// usb_minutes is what the calls alone would take there.
#include <benchmark/benchmark.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>

#include <cstdio>
#include <memory>
#include <string>

#include "bench/bench_board.h"
#include "cobrin/loaders.h"
#include "cobrin/options.h"
#include "host/backend.h"
#include "host/fail.h"
#include "host/uart_registers.h"
#include "pins/gpio_pins.h"
#include "pins/port_lines.h"
#include "port/gpio_backend.h"
#include "port/ppdev_backend.h"
#include "port/tty_backend.h"
#include "sim/board_config.h"
#include "sim/gpio_sim.h"
#include "support/fake_kernel.h"

namespace {

// The kernel's side of ppdev and of a tty's modem lines, reaching the board's
// registers; everything else as the fake kernel answers it.
class BoardKernel final : public support::FakeKernel {
public:
    BoardKernel(sim::Board& board, int base) : board_(board), base_(base) {}

    int ioctl(int fd, unsigned long request, void* arg) override
    {
        ++ioctls;
        auto* byte = static_cast<std::uint8_t*>(arg);
        auto* bits = static_cast<int*>(arg);
        switch (request) {
        case PPWDATA: board_.out(base_, *byte); return 0;
        case PPWCONTROL: board_.out(base_ + 2, *byte); return 0;
        case PPRSTATUS: *byte = board_.in(base_ + 1); return 0;
        case TIOCMSET: return modem_control(*bits);
        case TIOCMBIC: return modem_control(lines_ & ~*bits);
        case TIOCMBIS: return modem_control(lines_ | *bits);
        case TIOCSBRK: board_.out(base_ + uart::lcr, uart::lcr_break); return 0;
        case TIOCCBRK: board_.out(base_ + uart::lcr, 0); return 0;
        case TIOCMGET: *bits = (board_.in(base_ + uart::msr) & uart::msr_cts) ? TIOCM_CTS : 0; return 0;
        default: --ioctls; return FakeKernel::ioctl(fd, request, arg);  // the open's settings: not per bit
        }
    }

    long ioctls = 0;

private:
    int modem_control(int lines)
    {
        lines_ = lines;
        board_.out(base_ + uart::mcr, static_cast<std::uint8_t>(((lines & TIOCM_DTR) ? uart::mcr_dtr : 0) |
                                                                ((lines & TIOCM_RTS) ? uart::mcr_rts : 0)));
        return 0;
    }

    sim::Board& board_;
    int base_;
    int lines_ = 0;
};

// The device backend for the port accesses, the board's virtual clock for the waits.
class KernelPort final : public host::PortBackend {
public:
    KernelPort(std::unique_ptr<host::PortBackend> device, sim::Board& board) : device_(std::move(device)), board_(board)
    {}
    void use_lines(const host::LineUse& use) override { device_->use_lines(use); }
    void drive(host::LineMask levels, host::DriveHints hints) override { device_->drive(levels, hints); }
    host::LineMask sense() override { return device_->sense(); }
    const host::Failure* failure() const override { return device_->failure(); }
    bool busy_wait(std::uint64_t ns) override { return board_.busy_wait(ns); }
    void wait_ms(unsigned ms) override { board_.wait_ms(ms); }
    void wait_s(unsigned s) override { board_.wait_s(s); }
    void close() override
    {
        device_->close();
        board_.close();
    }

private:
    std::unique_ptr<host::PortBackend> device_;
    sim::Board& board_;
};

unsigned long clock_pulses(const sim::Board& board)
{
    unsigned long n = 0;
    const auto& h = board.line_history();
    for (std::size_t i = 1; i < h.size(); ++i)
        n += h[i].lines.clock && !h[i - 1].lines.clock;
    return n;
}

enum class Port { ppdev, tty, gpio };

struct Counted {
    double ioctls = 0, bits = 0;
};

// One run over the GPIO backend on the fake gpiochip, which lives in the backend.
Counted program_through_gpio(Programmer& prog, const support::ScratchDir& dir)
{
    // The lp_cfg names no port, for the board is opened here: its gpio lines are
    // the lines of a gpiochip.
    prog.wiring.port = "/dev/gpiochip0";
    use_wiring(&prog.lines, prog.wiring);
    const Wiring& w = prog.wiring;
    int base = w.base & 0xFFFF;
    sim::HostSetup wiring{w.power, w.mclr, w.clock, w.data, w.clock_f, w.data_f, false, w.gpio_lines};
    std::unique_ptr<sim::GpioSimBoard> owned = *sim::open_gpio_board(
        dir.file("board"), wiring, base, gpio_line_use(w),
        [&w](const std::string& device, std::unique_ptr<host::GpioCalls> chip) {
            host::OpenResult opened = host::open_gpio(device, gpio_line_use(w), std::move(chip));
            using Opened = host::Result<std::unique_ptr<host::PortBackend>>;
            return opened.backend ? Opened(std::move(opened.backend)) : Opened(host::Failure{1, opened.refusal});
        });
    sim::Board& board = owned->board();
    prog.lines.install(std::move(owned));
    bench_board::Quiet quiet;
    bench_board::opened(programInit(prog));
    board.record_lines();
    std::uint64_t before = board.port_accesses();
    std::FILE* f = std::fopen(dir.file("image.hex").c_str(), "r");
    programIntel(prog, f, format_hex16, "image.hex").value();  // a refusal throws: the input is the bench's own
    std::fclose(f);
    Counted counted{static_cast<double>(board.port_accesses() - before), static_cast<double>(clock_pulses(board))};
    bench_board::closed(close_connection(prog));
    return counted;
}

// One cobrin -y of the whole image into an erased chip, through `port`.
Counted program_through(Port port, const support::ScratchDir& dir)
{
    std::remove(dir.file("chip.img").c_str());
    Programmer prog;
    bench_board::configure(dir, prog.wiring, prog.lines);
    if (port == Port::gpio)
        return program_through_gpio(prog, dir);
    const Wiring& w = prog.wiring;
    int base = w.base & 0xFFFF;
    sim::HostSetup wiring{w.power, w.mclr, w.clock, w.data, w.clock_f, w.data_f, false, w.gpio_lines};
    std::unique_ptr<sim::Board> board = *sim::open_board(dir.file("board"), wiring, base);
    BoardKernel kernel(*board, base);
    host::OpenResult opened = port == Port::ppdev
                                  ? host::open_ppdev("/dev/parport0", base, {}, kernel)
                                  : host::open_tty("/dev/ttyUSB0", base, {.drives_txd = true, .sense_us = 0}, kernel);
    opened.backend->use_lines(line_use(w));
    prog.lines.install(std::make_unique<KernelPort>(std::move(opened.backend), *board));
    bench_board::Quiet quiet;
    bench_board::opened(programInit(prog));
    board->record_lines();
    kernel.ioctls = 0;
    std::FILE* f = std::fopen(dir.file("image.hex").c_str(), "r");
    programIntel(prog, f, format_hex16, "image.hex").value();  // a refusal throws: the input is the bench's own
    std::fclose(f);
    Counted counted{static_cast<double>(kernel.ioctls), static_cast<double>(clock_pulses(*board))};
    bench_board::closed(close_connection(prog));
    return counted;
}

void BM_SystemCallsPerBit(benchmark::State& state, Port port, const char* lp_cfg)
{
    support::ScratchDir dir;
    dir.write("lp_cfg", lp_cfg);
    dir.write("board", "chip = 16f84\nimage = chip.img\n");
    dir.write("image.hex", bench_board::full_image());
    Counted c;
    for (auto _ : state)
        c = program_through(port, dir);
    state.counters["ioctls_per_bit"] = c.ioctls / c.bits;
    state.counters["clocked_bits"] = c.bits;
    state.counters["usb_minutes"] = c.ioctls * 1e-3 / 60;
}

// The parallel-port board of the tests, and uniprogIV on a serial port.
BENCHMARK_CAPTURE(BM_SystemCallsPerBit, ppdev, Port::ppdev,
                  "loop = 0\nbase = 0x378\npower = d0\nmclr = d1\nclock = d2\ndata = d3\ndata_f = ~busy\n"
                  "clock_f = ack\n")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_SystemCallsPerBit, tty, Port::tty, "loop = 0\nbase = 0x3F8\nuniprogIV\n")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// A Raspberry Pi's GPIO lines, with the data line and its read-back on two lines
// and on one open-drain line.
BENCHMARK_CAPTURE(BM_SystemCallsPerBit, gpio, Port::gpio,
                  "loop = 0\npower = gpio4\nmclr = gpio17\nclock = gpio27\ndata = gpio22\ndata_f = gpio23\n"
                  "clock_f = gpio24\n")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_SystemCallsPerBit, gpio_open_drain, Port::gpio,
                  "loop = 0\npower = gpio4\nmclr = gpio17\nclock = gpio27\ndata = gpio22\ndata_f = gpio22\n"
                  "clock_f = gpio24\n")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
