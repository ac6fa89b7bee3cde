#include "jig/console.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "device/chip_table.h"
#include "device/lines.h"
#include "device/pic_frames.h"
#include "eeprom/pass_through.h"
#include "host/awaited_input.h"
#include "host/delay.h"
#include "jig/command_table.h"
#include "jig/help.h"
#include "jig/line_numbers.h"
#include "pins/lp_cfg.h"

void report(const Console& c, const char* format, ...)
{
    if (c.prog.failed())
        return;
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
}

namespace {

constexpr int line_buffer = 256;
constexpr int most_bits = 16;  // a frame, as the help states it

bool dispatch(std::span<const Command> table, Console& c, const char* line)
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
void doSimple(Console& c, const char* name, int bit, const char* buf)
{
    if (refused_unless_whole(buf, 1, 10))
        return;
    int on = std::strtol(buf, nullptr, 10) != 0;
    lpb_write(&c.prog.lines, bit, on);
    std::printf("%s O%s\n", name, on ? "N" : "FF");
    lpb_flush(&c.prog.lines);
}

bool single_letter(Console& c, const char* line)
{
    switch (line[0]) {
    case 'p': doSimple(c, "power", c.prog.wiring.power, line + 1); return true;
    case 'm': doSimple(c, "mclr", c.prog.wiring.mclr, line + 1); return true;
    case 'c': doSimple(c, "clock", c.prog.wiring.clock, line + 1); return true;
    case 'd': doSimple(c, "data", c.prog.wiring.data, line + 1); return true;
    case 'q': c.quit = true; return true;
    case 'r':
        lpb_refresh(&c.prog.lines);
        show_senses(c.prog);
        return true;
    default: return false;
    }
}

// "value count": the low `count` bits of value, least significant first.
void raw_bits(Console& c, const char* line)
{
    int value, count;
    if (!whole_numbers(line, 2) || std::sscanf(line, "%i %d", &value, &count) < 2 || count < 1 || count > most_bits) {
        std::printf("?\n");
        return;
    }
    std::uint32_t allowed = (1u << count) - 1;
    if (static_cast<std::uint16_t>(value & ~allowed) != 0) {
        std::printf("extraneous bits!\n");
        return;
    }
    std::uint16_t got = pipeBits(c.prog, static_cast<std::uint16_t>(value), count);
    std::printf("0x%04x (%d bits) => 0x%04x\n", value, count, got);
}

bool pic_mode(const Console& c) { return c.prog.chip_p->type == chip_pic; }

void run(Console& c, const char* line)
{
    bool done = pic_mode(c) ? dispatch(pic_commands(), c, line) : dispatch(i2c_commands(), c, line);
    if (!done)
        done = dispatch(common_commands(), c, line);
    if (!done)
        done = single_letter(c, line);
    if (!done)
        raw_bits(c, line);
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
bool next_line(Console& c, char (&line)[line_buffer])
{
    host::wait_for_person(c.prog.lines);
    return host::awaited_gets(line, sizeof line, stdin) != nullptr;
}

}  // namespace

void jig(Programmer& prog)
{
    Console c{prog};
    print_help(pic_mode(c));
    char line[line_buffer];
    while (!c.quit && next_line(c, line)) {
        if (line[0] == '\0')
            return;
        if (line[0] == 'h')
            print_help(pic_mode(c));
        else
            run_keeping_the_session(c, line);
        std::fflush(stdout);
        if (c.prog.failed())
            return;  // said, and the target is down: main ends the run
    }
}
