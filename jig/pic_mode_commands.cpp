#include "jig/command_table.h"

#include <cstdint>
#include <cstdio>

#include "device/pic_driver.h"
#include "jig/line_numbers.h"

namespace {

void show_read(const Console& c, std::uint16_t word) { report(c, "read 0x%04x\n", word); }

void pic_read(Console& c, const char*) { show_read(c, step_read(c.prog)); }

void pic_next(Console& c, const char*) { step_next(c.prog); }

void pic_conf(Console& c, const char*) { show_read(c, step_configuration(c.prog)); }

// Without a number there is nothing to program: the command is refused.
void pic_prog(Console& c, const char* line)
{
    int n;
    if (!whole_numbers(from(line, 6), 1) || std::sscanf(from(line, 6), "%i", &n) != 1) {
        std::printf("?\n");
        return;
    }
    step_program(c.prog, static_cast<std::uint16_t>(n), settle_us);
}

constexpr Command table[] = {{".read", pic_read}, {".next", pic_next}, {".conf", pic_conf}, {".prog", pic_prog}};

}  // namespace

std::span<const Command> pic_commands() { return table; }
