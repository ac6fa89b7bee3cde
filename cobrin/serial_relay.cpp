/*
 * Powers the target, then copies the bytes it sends from the UART to the error stream.
 * handleSerial checks port and speed before it touches a UART register, sets the divisor, installs
 * the signal handler and calls relay_byte until that returns false. RelayState carries the byte
 * count and the open-line flag from one byte to the next. stop_asked is the one link from the
 * handler to the poll loop.
 */
#include "cobrin/serial_relay.h"

#include <signal.h>

#include <csignal>
#include <cstdio>
#include <optional>

#include "device/connection.h"
#include "host/backend_choice.h"
#include "host/fail.h"
#include "host/io_ports.h"
#include "host/uart_registers.h"
#include "pins/line_state.h"
#include "pins/lp_cfg.h"

namespace {

constexpr int com_bases[] = {0x3F8, 0x2F8, 0x3E8, 0x2E8};
constexpr std::int32_t largest_divisor = 65535;

// Set by the relay's own SIGINT and SIGTERM handler, which may reach nothing else.
volatile std::sig_atomic_t stop_asked = 0;

bool is_com_port(int base)
{
    for (int com : com_bases)
        if (com == base)
            return true;
    return false;
}

bool shown_as_character(std::uint8_t c)
{
    return (c >= 0x20 && c <= 0x7F) || c == '\r' || c == '\n' || c == '\b' || c == '\t';
}

void ask_to_stop(int) { stop_asked = 1; }

// Writes to the error stream carry on across the signal; the poll loop sees the flag.
void stop_on_interrupt()
{
    // Cleared before the handlers go in, so a signal that arrives once they are installed is not
    // lost.
    stop_asked = 0;
    struct sigaction action {};
    action.sa_handler = ask_to_stop;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

void show(host::Port& port, int base, RelayState& relay, std::uint8_t c)
{
    // A byte that is not shown becomes an empty string: the verbose line still gives its hex
    // value, the plain output skips it.
    char text[2] = {shown_as_character(c) ? static_cast<char>(c) : '\0', '\0'};
    if (port.verbose) {
        // The byte has already been taken from rbr, so the data-ready bit printed here tells of a
        // byte after this one.
        std::fprintf(stderr, "rx [%6d] [0x%02x] 0x%02x %s\n", relay.cycle, in_byte(port, base + uart::lsr), c, text);
    } else if (text[0]) {
        std::fputc(text[0], stderr);
        relay.line_open = text[0] != '\n';
    }
    std::fflush(stderr);
}

// A trace the board could not write is returned, and the relay's last line is not said.
host::Status end_relay(Programmer& prog, const RelayState& relay)
{
    if (relay.line_open)
        std::fputc('\n', stderr);
    if (host::Status closed = close_connection(prog); !closed)
        return closed;
    host::note("serial relay stopped; target powered down");
    std::fflush(stderr);
    return {};
}

}  // namespace

host::Result<RelayEnd> handleSerial(Programmer& prog, std::int16_t speed)
{
    if (host::Status up = programInit(prog); !up)
        return up.error();
    int base = prog.wiring.base & 0xFFFF;
    std::optional<host::BackendChoice> port = host::intended_backend(prog.wiring.port, base);
    if (!is_com_port(base) || (port && !host::has_uart_registers(port->kind))) {
        std::fprintf(stderr, "Sorry, no serial port connected\n");
        return RelayEnd::not_started;
    }
    // Speed 0 skips the division; it gives divisor 0, as does a speed above the clock rate, and
    // the range check below refuses both.
    std::int32_t d = speed == 0 ? 0 : static_cast<std::int32_t>(uart::clock_rate) / speed;
    std::fprintf(stderr, "Serial port at %d baud (0x%04x)\n", speed, static_cast<unsigned>(d & 0xFFFF));
    if (d < 1 || d > largest_divisor) {
        std::fprintf(stderr, "sorry, unsupported speed\n");
        return RelayEnd::not_started;
    }
    program_uart(prog.lines, base, d);
    stop_on_interrupt();
    RelayState relay;
    while (relay_byte(prog.lines, base, relay)) {
    }
    // The loop ends on a stop or on a failed backend; a failure is returned even when a stop was
    // asked for too.
    if (const host::Failure* lost = prog.lines.backend().failure())
        return *lost;  // the exit powers the target down
    if (host::Status ended = end_relay(prog, relay); !ended)
        return ended.error();
    return RelayEnd::stopped;
}

// Straight to the port's registers, past the line state: DTR on, RTS off, no break,
// whatever the shadow holds.
void program_uart(host::Port& port, int base, std::int32_t d)
{
    out_byte(port, base + uart::mcr, uart::mcr_dtr);
    // With dlab set, the next two writes reach the divisor: d = 384 (0x180) goes out as 0x80, then
    // 0x01. Clearing it afterwards makes the first register the receive buffer again, which
    // relay_byte reads.
    out_byte(port, base + uart::lcr, uart::lcr_dlab | uart::lcr_8n1);
    out_byte(port, base + uart::dll, static_cast<unsigned char>(d & 0xFF));
    out_byte(port, base + uart::dlm, static_cast<unsigned char>((d >> 8) & 0xFF));
    out_byte(port, base + uart::lcr, uart::lcr_8n1);
}

bool relay_byte(host::Port& port, int base, RelayState& relay)
{
    while (!stop_asked && !port.backend().failure()) {
        if (in_byte(port, base + uart::lsr) & uart::lsr_data_ready) {
            std::uint8_t c = in_byte(port, base + uart::rbr);
            relay.cycle = static_cast<std::int16_t>(relay.cycle + 1);
            show(port, base, relay, c);
            return true;
        }
    }
    return false;
}
