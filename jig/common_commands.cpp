#include "jig/command_table.h"

#include <cstdint>
#include <cstdio>

#include "device/lines.h"
#include "eeprom/pass_through.h"
#include "jig/line_numbers.h"
#include "jig/mm2_link.h"
#include "pins/lp_cfg.h"

namespace {

// Bounds of the commands, as the help states them: an mm2 read of 256 bytes,
// and a count of clock pulses a person means to wait for.
constexpr unsigned most_pulses = 10000;
constexpr unsigned long most_bytes = 256;

void cycle_verbose(Console& c, const char*)
{
    c.prog.verbose() = static_cast<std::int16_t>((c.prog.verbose() + 1) % 4);
    std::printf("verbose=%d %s\n", c.prog.verbose(), c.prog.verbose() >= 2 ? "on" : "off");
}

void set_delay(Console& c, const char* line)
{
    if (refused_unless_whole(from(line, 4), 1))
        return;
    c.delval = static_cast<std::int16_t>(prefixed(from(line, 4)));
    std::printf("delay loop for bits on rx/tx=%d\n", c.delval);
}

void send_single(Console& c, const char* line)
{
    if (refused_unless_whole(from(line, 5), 2))
        return;
    const char* stop;
    unsigned long a = prefixed(from(line, 5), &stop);
    unsigned long b = prefixed(after(stop));
    set_line(c.prog, c.prog.wiring.data, 1);
    set_line(c.prog, c.prog.wiring.clock, 0);
    flush_lines(c.prog);
    clock_burst(c.prog, thru_pulses::before_control, "--");
    SendData(c.prog, static_cast<int>(a), static_cast<int>(b), thru_pulses::bit_clocks);
    clock_burst(c.prog, thru_pulses::after_byte, "--");
    set_line(c.prog, c.prog.wiring.data, 1);  // goes out with the next flush
    report(c, "sent 0x%x (%d)\n", static_cast<unsigned>(a), static_cast<int>(b));
}

void write_through(Console& c, const char* line)
{
    if (refused_unless_whole(from(line, 4), SIZE_MAX))
        return;
    const char* stop;
    unsigned long a = prefixed(from(line, 4), &stop);
    ThruSendaddr(c.prog, 0xA0, static_cast<int>(a));
    clock_burst(c.prog, thru_pulses::before_byte, "--");
    byte_list(after(stop), [&c](unsigned long value, bool more) {
        SendData(c.prog, static_cast<int>(value & 0xFF), more, thru_pulses::bit_clocks);
        clock_burst(c.prog, thru_pulses::after_byte, "--");
        set_line(c.prog, c.prog.wiring.data, 1);
        report(c, "set 0x%x clock_cnt=%d\n", static_cast<unsigned>(value), GetAck(c.prog, 0));
    });
}

int read_through(Console& c)
{
    clock_burst(c.prog, thru_pulses::before_read + 1,
                "--");  // a pulse more than a transfer's read, as erd has always had
    return RecvData(c.prog, thru_pulses::bit_clocks);
}

int after_read(Console& c)
{
    clock_burst(c.prog, thru_pulses::after_read, "--");
    set_line(c.prog, c.prog.wiring.data, 1);
    return GetAck(c.prog, 0);
}

void read_first(Console& c, const char* line)
{
    if (refused_unless_whole(from(line, 4), 1))
        return;
    unsigned long a = prefixed(from(line, 4));
    ThruSendaddr(c.prog, 0xA1, static_cast<int>(a));
    int byte = read_through(c);
    int count = after_read(c);
    c.gaddr = static_cast<std::int16_t>(a + 1);
    report(c, "read=%d = 0x%x  clock_cnt=%d\n", byte, byte, count);
}

void read_next(Console& c, const char*)
{
    int byte = read_through(c);
    int count = after_read(c);
    report(c, "read addr=0x%x: %d = 0x%x  clock_cnt=%d\n", static_cast<unsigned>(c.gaddr) & 0xFFFF, byte, byte, count);
    c.gaddr = static_cast<std::int16_t>(c.gaddr + 1);
}

void wait_ack(Console& c, const char* at)
{
    if (refused_unless_whole(at, 1, 10))
        return;
    unsigned level = scanned_unsigned(at, 0);
    set_line(c.prog, c.prog.wiring.data, 1);
    report(c, "clock_cnt=%d\n", GetAck(c.prog, static_cast<int>(level)));
}

void wait_ack_read(Console& c, const char* line) { wait_ack(c, from(line, 6)); }

void wait_ack_plain(Console& c, const char* line) { wait_ack(c, from(line, 5)); }

void clock_pulses(Console& c, const char* line)
{
    if (refused_unless_whole(from(line, 3), 1, 10))
        return;
    unsigned n = scanned_unsigned(from(line, 3), 1);
    if (n > most_pulses) {
        std::printf("?\n");
        return;
    }
    clock_burst(c.prog, static_cast<int>(n) + 1, "..");  // cp N gives N+1, as the help says
    lpb_refresh(&c.prog.lines);
    show_senses(c.prog);
}

void receive_mm2(Console& c, const char* line)
{
    if (refused_unless_whole(from(line, 4), 1))
        return;
    unsigned long n = prefixed(from(line, 4));
    if (n > most_bytes) {
        std::printf("?\n");
        return;
    }
    for (unsigned long i = 0; i < n; ++i)
        report(c, "got 0x%02x\n", RecvDataMM2(c.prog, c.delval));
}

void transmit_mm2(Console& c, const char* line)
{
    if (refused_unless_whole(from(line, 3), SIZE_MAX))
        return;
    bool all_bytes = true;
    byte_list(from(line, 3), [&](unsigned long value, bool) { all_bytes = all_bytes && value <= 0xFF; });
    if (!all_bytes) {
        std::printf("?\n");
        return;
    }
    byte_list(from(line, 3), [&](unsigned long value, bool) { TxDataMM2(c.prog, static_cast<int>(value), c.delval); });
    clock_burst(c.prog, mm2_pulses::after_transmit, "");
}

constexpr Command table[] = {{"ver", cycle_verbose},   {"del", set_delay},       {"ewrs", send_single},
                             {"ewr", write_through},   {"erd", read_first},      {"nrd", read_next},
                             {"cackr", wait_ack_read}, {"cack", wait_ack_plain}, {"cp", clock_pulses},
                             {"rx", receive_mm2},      {"tx", transmit_mm2}};

}  // namespace

std::span<const Command> common_commands() { return table; }

void show_senses(Programmer& p)
{
    int clock = line_is_high(p, p.wiring.clock_f);
    int data = line_is_high(p, p.wiring.data_f);
    if (!p.failed())
        std::printf("clock=%d data=%d\n", clock, data);
}
