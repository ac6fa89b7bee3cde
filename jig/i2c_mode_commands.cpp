#include "jig/command_table.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "device/i2c_master.h"
#include "host/delay.h"
#include "jig/line_numbers.h"

namespace {

void bus_start(Console& c, const char*) { i2c_start(c.prog); }

void bus_stop(Console& c, const char*) { i2c_stop(c.prog); }

void bus_ack(Console& c, const char* line)
{
    std::size_t len = std::strlen(line);
    bool flag = (len > 4 && line[4] == '1') || (len > 5 && line[5] == '1');
    report(c, "read 0x%04x\n", i2c_readbyte(c.prog, flag));
}

void bus_read_address(Console& c, const char* line)
{
    if (refused_unless_whole(from(line, 4), 1))
        return;
    auto n = static_cast<std::uint16_t>(prefixed(from(line, 4)));
    std::uint8_t byte = i2c_read(c.prog, n);
    i2c_stop(c.prog);
    report(c, "read(0x%04x)=0x%04x\n", n, byte);
}

void bus_write_address(Console& c, const char* line)
{
    if (refused_unless_whole(from(line, 4), 2))
        return;
    const char* stop;
    auto n = static_cast<std::uint16_t>(prefixed(from(line, 4), &stop));
    auto m = static_cast<std::uint16_t>(prefixed(after(stop)));
    i2c_write(c.prog, n, m);
    report(c, "write(0x%04x)=0x%04x\n", n, m);
}

void bus_read(Console& c, const char* line)
{
    if (refused_unless_whole(from(line, 6), 1))
        return;
    unsigned long n = prefixed(from(line, 6));
    std::uint8_t byte = i2c_readbyte(c.prog, static_cast<int>(n));
    host::usleep(c.prog.lines, settle_us);
    report(c, "read(ack=0x%02lx)=0x%0x\n", n & 0xFFFFFFFFul, byte);
}

void bus_write(Console& c, const char* line)
{
    if (refused_unless_whole(from(line, 7), 1))
        return;
    unsigned long n = prefixed(from(line, 7));
    int ack = i2c_sendbyte(c.prog, static_cast<std::uint8_t>(n & 0xFF));
    host::usleep(c.prog.lines, settle_us);
    report(c, "write(0x%02lx) ack=%d\n", n & 0xFFFFFFFFul, ack);
}

constexpr Command table[] = {{".start", bus_start},     {".stop", bus_stop},        {".ack", bus_ack},
                             {".ra", bus_read_address}, {".wa", bus_write_address}, {".read", bus_read},
                             {".write", bus_write}};

}  // namespace

std::span<const Command> i2c_commands() { return table; }
