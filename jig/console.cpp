#include "jig/console.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "device/chip_table.h"
#include "device/i2c_master.h"
#include "device/lines.h"
#include "device/pic_commands.h"
#include "device/pic_frames.h"
#include "eeprom/pass_through.h"
#include "host/delay.h"
#include "host/verbose.h"
#include "jig/help.h"
#include "jig/mm2_link.h"
#include "pins/lp_cfg.h"

namespace {

constexpr int line_buffer = 256;
// Bounds of the commands, as the help states them: a frame has 16 bits at most,
// an mm2 byte 8, and a count a person means to wait for.
constexpr int most_bits = 16;
constexpr unsigned most_pulses = 10000;
constexpr unsigned long most_bytes = 256;
constexpr unsigned long settle_us = 20000;

struct Console {
    std::int16_t gaddr = 0;
    std::int16_t delval = 396;
    bool quit = false;
};

using Handler = void (*)(Console&, const char* line);

struct Command {
    const char* name;
    Handler run;
};

// --- number readings ---

// Unsigned, with the 0x / leading-0 prefixes; `stop` is where parsing stopped.
unsigned long prefixed(const char* at, const char** stop = nullptr)
{
    char* end = nullptr;
    unsigned long v = std::strtoul(at, &end, 0);
    if (stop)
        *stop = end;
    return v;
}

// One character past where the previous number stopped (never past the text).
const char* after(const char* stop) { return *stop ? stop + 1 : stop; }

unsigned scanned_unsigned(const char* at, unsigned absent)
{
    unsigned v;
    return std::sscanf(at, "%u", &v) == 1 ? v : absent;
}

// Text from position k of the line (positions count from 1), or its end.
const char* from(const char* line, std::size_t k)
{
    std::size_t len = std::strlen(line);
    return line + (k - 1 < len ? k - 1 : len);
}

void show_senses() { std::printf("clock=%d data=%d\n", lpb_test(&lpb, p_clock_f), lpb_test(&lpb, p_data_f)); }

// --- PIC mode ---

void pic_read(Console&, const char*) { std::printf("read 0x%04x\n", genericRead(pic_cmd::read_program)); }

void pic_next(Console&, const char*) { pipeBits(pic_cmd::increment_address, pic_cmd::bits); }

void pic_conf(Console&, const char*)
{
    genericWrite(pic_cmd::load_configuration, 0);
    std::printf("read 0x%04x\n", genericRead(pic_cmd::read_program));
}

// Without a number there is nothing to program: the command is refused.
void pic_prog(Console&, const char* line)
{
    int n;
    if (std::sscanf(from(line, 6), "%i", &n) != 1) {
        std::printf("?\n");
        return;
    }
    genericWrite(pic_cmd::load_program, static_cast<std::uint16_t>(n));
    pipeBits(pic_cmd::begin_programming, pic_cmd::bits);
    host::usleep(settle_us);
}

// --- I2C mode ---

void bus_start(Console&, const char*) { i2c_start(); }

void bus_stop(Console&, const char*) { i2c_stop(); }

void bus_ack(Console&, const char* line)
{
    std::size_t len = std::strlen(line);
    bool flag = (len > 4 && line[4] == '1') || (len > 5 && line[5] == '1');
    std::printf("read 0x%04x\n", i2c_readbyte(flag));
}

void bus_read_address(Console&, const char* line)
{
    auto n = static_cast<std::uint16_t>(prefixed(from(line, 4)));
    std::uint8_t byte = i2c_read(n);
    i2c_stop();
    std::printf("read(0x%04x)=0x%04x\n", n, byte);
}

void bus_write_address(Console&, const char* line)
{
    const char* stop;
    auto n = static_cast<std::uint16_t>(prefixed(from(line, 4), &stop));
    auto m = static_cast<std::uint16_t>(prefixed(after(stop)));
    i2c_write(n, m);
    std::printf("write(0x%04x)=0x%04x\n", n, m);
}

void bus_read(Console&, const char* line)
{
    unsigned long n = prefixed(from(line, 6));
    std::uint8_t byte = i2c_readbyte(static_cast<int>(n));
    host::usleep(settle_us);
    std::printf("read(ack=0x%02lx)=0x%0x\n", n & 0xFFFFFFFFul, byte);
}

void bus_write(Console&, const char* line)
{
    unsigned long n = prefixed(from(line, 7));
    int ack = i2c_sendbyte(static_cast<std::uint8_t>(n & 0xFF));
    host::usleep(settle_us);
    std::printf("write(0x%02lx) ack=%d\n", n & 0xFFFFFFFFul, ack);
}

// --- both modes ---

void cycle_verbose(Console&, const char*)
{
    verbose = static_cast<std::int16_t>((verbose + 1) % 4);
    std::printf("verbose=%d %s\n", verbose, verbose >= 2 ? "on" : "off");
}

void set_delay(Console& c, const char* line)
{
    c.delval = static_cast<std::int16_t>(prefixed(from(line, 4)));
    std::printf("delay loop for bits on rx/tx=%d\n", c.delval);
}

void send_single(Console&, const char* line)
{
    const char* stop;
    unsigned long a = prefixed(from(line, 5), &stop);
    unsigned long b = prefixed(after(stop));
    set_line(p_data, 1);
    set_line(p_clock, 0);
    flush_lines();
    ClockPulses(8, "--");
    SendData(static_cast<int>(a), static_cast<int>(b), 28);
    ClockPulses(40, "--");
    set_line(p_data, 1);  // goes out with the next flush
    std::printf("sent 0x%x (%d)\n", static_cast<unsigned>(a), static_cast<int>(b));
}

// Each value of a list is sent once the next one has been read, so that the
// sender knows whether more follow. A value whose parse stopped at the end of the
// text is not sent (the line's own newline normally prevents that).
template <typename Send>
void byte_list(const char* at, Send send)
{
    const char* stop;
    unsigned long value = prefixed(at, &stop);
    while (*stop) {
        const char* next_stop;
        unsigned long next = prefixed(stop + 1, &next_stop);
        send(value, *next_stop != '\0');
        value = next;
        stop = next_stop;
    }
}

void write_through(Console&, const char* line)
{
    const char* stop;
    unsigned long a = prefixed(from(line, 4), &stop);
    ThruSendaddr(0xA0, static_cast<int>(a));
    ClockPulses(4, "--");
    byte_list(after(stop), [](unsigned long value, bool more) {
        SendData(static_cast<int>(value & 0xFF), more, 28);
        ClockPulses(40, "--");
        set_line(p_data, 1);
        std::printf("set 0x%x clock_cnt=%d\n", static_cast<unsigned>(value), GetAck(0));
    });
}

int read_through()
{
    ClockPulses(96, "--");
    return RecvData(28);
}

int after_read()
{
    ClockPulses(16, "--");
    set_line(p_data, 1);
    return GetAck(0);
}

void read_first(Console& c, const char* line)
{
    unsigned long a = prefixed(from(line, 4));
    ThruSendaddr(0xA1, static_cast<int>(a));
    int byte = read_through();
    int count = after_read();
    c.gaddr = static_cast<std::int16_t>(a + 1);
    std::printf("read=%d = 0x%x  clock_cnt=%d\n", byte, byte, count);
}

void read_next(Console& c, const char*)
{
    int byte = read_through();
    int count = after_read();
    std::printf("read addr=0x%x: %d = 0x%x  clock_cnt=%d\n", static_cast<unsigned>(c.gaddr) & 0xFFFF, byte, byte,
                count);
    c.gaddr = static_cast<std::int16_t>(c.gaddr + 1);
}

void wait_ack(const char* at)
{
    unsigned level = scanned_unsigned(at, 0);
    set_line(p_data, 1);
    std::printf("clock_cnt=%d\n", GetAck(static_cast<int>(level)));
}

void wait_ack_read(Console&, const char* line) { wait_ack(from(line, 6)); }

void wait_ack_plain(Console&, const char* line) { wait_ack(from(line, 5)); }

void clock_pulses(Console&, const char* line)
{
    unsigned n = scanned_unsigned(from(line, 3), 1);
    if (n > most_pulses) {
        std::printf("?\n");
        return;
    }
    ClockPulses(static_cast<int>(n), "..");
    lpb_refresh(&lpb);
    show_senses();
}

void receive_mm2(Console& c, const char* line)
{
    unsigned long n = prefixed(from(line, 4));
    if (n > most_bytes) {
        std::printf("?\n");
        return;
    }
    for (unsigned long i = 0; i < n; ++i)
        std::printf("got 0x%02x\n", RecvDataMM2(c.delval));
}

void transmit_mm2(Console& c, const char* line)
{
    bool all_bytes = true;
    byte_list(from(line, 3), [&](unsigned long value, bool) { all_bytes = all_bytes && value <= 0xFF; });
    if (!all_bytes) {
        std::printf("?\n");
        return;
    }
    byte_list(from(line, 3), [&](unsigned long value, bool) { TxDataMM2(static_cast<int>(value), c.delval); });
    ClockPulses(10, "");
}

// Tried in this order, each over its own length: longer names before the shorter
// ones they begin with.
constexpr Command pic_commands[] = {{".read", pic_read}, {".next", pic_next}, {".conf", pic_conf}, {".prog", pic_prog}};
constexpr Command i2c_commands[] = {{".start", bus_start},     {".stop", bus_stop},        {".ack", bus_ack},
                                    {".ra", bus_read_address}, {".wa", bus_write_address}, {".read", bus_read},
                                    {".write", bus_write}};
constexpr Command common_commands[] = {{"ver", cycle_verbose},   {"del", set_delay},       {"ewrs", send_single},
                                       {"ewr", write_through},   {"erd", read_first},      {"nrd", read_next},
                                       {"cackr", wait_ack_read}, {"cack", wait_ack_plain}, {"cp", clock_pulses},
                                       {"rx", receive_mm2},      {"tx", transmit_mm2}};

template <std::size_t N>
bool dispatch(const Command (&table)[N], Console& c, const char* line)
{
    for (const Command& cmd : table) {
        if (std::strncmp(line, cmd.name, std::strlen(cmd.name)) == 0) {
            cmd.run(c, line);
            return true;
        }
    }
    return false;
}

// One line, a decimal number after its letter: nonzero switches it on.
void doSimple(const char* name, int bit, const char* buf)
{
    int on = std::strtol(buf, nullptr, 10) != 0;
    lpb_write(&lpb, bit, on);
    std::printf("%s O%s\n", name, on ? "N" : "FF");
    lpb_flush(&lpb);
}

bool single_letter(Console& c, const char* line)
{
    switch (line[0]) {
    case 'p': doSimple("power", p_power, line + 1); return true;
    case 'm': doSimple("mclr", p_mclr, line + 1); return true;
    case 'c': doSimple("clock", p_clock, line + 1); return true;
    case 'd': doSimple("data", p_data, line + 1); return true;
    case 'q': c.quit = true; return true;
    case 'r':
        lpb_refresh(&lpb);
        show_senses();
        return true;
    default: return false;
    }
}

// "value count": the low `count` bits of value, least significant first.
void raw_bits(const char* line)
{
    int value, count;
    if (std::sscanf(line, "%i %d", &value, &count) < 2 || count < 1 || count > most_bits) {
        std::printf("?\n");
        return;
    }
    std::uint32_t allowed = (1u << count) - 1;
    if (static_cast<std::uint16_t>(value & ~allowed) != 0) {
        std::printf("extraneous bits!\n");
        return;
    }
    std::uint16_t got = pipeBits(static_cast<std::uint16_t>(value), count);
    std::printf("0x%04x (%d bits) => 0x%04x\n", value, count, got);
}

bool pic_mode() { return chip_p->type == chip_pic; }

void run(Console& c, const char* line)
{
    bool done = pic_mode() ? dispatch(pic_commands, c, line) : dispatch(i2c_commands, c, line);
    if (!done)
        done = dispatch(common_commands, c, line);
    if (!done)
        done = single_letter(c, line);
    if (!done)
        raw_bits(line);
}

// A pass-through step whose loader does not answer has said so: at the bench
// that is a finding, not the end of the session.
void run_keeping_the_session(Console& c, const char* line)
{
    try {
        run(c, line);
    } catch (const LoaderSilent&) {
    }
}

// A person types the next line; the board's clock moves on meanwhile.
bool next_line(char (&line)[line_buffer])
{
    host::wait_for_person();
    return std::fgets(line, sizeof line, stdin) != nullptr;
}

}  // namespace

void jig()
{
    Console c;
    print_help(pic_mode());
    char line[line_buffer];
    while (!c.quit && next_line(line)) {
        if (line[0] == '\0')
            return;
        if (line[0] == 'h')
            print_help(pic_mode());
        else
            run_keeping_the_session(c, line);
        std::fflush(stdout);
    }
}
