#include "lorrix/dump_writers.h"

#include <cstdio>

#include "device/chip_table.h"
#include "device/connection.h"
#include "device/pic_commands.h"
#include "device/pic_frames.h"
#include "eeprom/intel_hex.h"
#include "host/progress.h"

std::int16_t format = 0;
std::uint16_t buf[16];
const char* const xtal_names[4] = {"LP oscillator", "XT Oscillator", "HS Oscillator", "RC Oscillator"};

namespace {

using pic_cmd::read_data;
using pic_cmd::read_program;

constexpr int per_line = 8;

// Reads [start, end) with `read_command` after a fresh reset, handing every
// gathered group of at most 8 values to `emit`.
template <typename Emit>
void read_area(int read_command, std::uint16_t mask, std::uint16_t start, std::uint16_t end, Emit emit)
{
    for (std::uint16_t i = 0; i < start; ++i)
        incrementAddress();
    std::uint16_t n = 0;
    for (std::uint16_t at = start; at < end; ++at) {
        buf[n++] = genericRead(read_command) & mask;
        host::progress_advance();
        if (n == per_line) {
            emit(n);
            n = 0;
        }
        incrementAddress();
    }
    if (n)
        emit(n);
}

void pictools_area(char letter, int read_command, std::uint16_t start, std::uint16_t end)
{
    power_and_reset();
    std::printf("%c%04x\n", letter, start);
    read_area(read_command, 0xFFFF, start, end, dump_buf);
}

void hex_area(int read_command, std::uint16_t mask, std::uint16_t address, std::uint16_t start, std::uint16_t end)
{
    power_and_reset();
    read_area(read_command, mask, start, end, [&](std::uint16_t n) {
        write_hex_record(stdout, n, address, buf, format);
        address = static_cast<std::uint16_t>(address + n);
    });
}

struct ConfigArea {
    std::uint16_t id[4];
    std::uint16_t fuses;
};

// From a fresh reset: Load Configuration, the four IDs, up to 0x2007.
ConfigArea read_config(bool pictools)
{
    power_and_reset();
    if (pictools)
        std::printf("T84  # I can only understand '84s\n");
    ConfigArea c{};
    genericWrite(pic_cmd::load_configuration, 0x3FFF);
    const int steps = chip_p->pic.config_address - chip_p->pic.id_address;
    for (int step = 0; step < steps; ++step) {
        if (step < 4)
            c.id[step] = genericRead(read_program);
        incrementAddress();
    }
    c.fuses = genericRead(read_program);
    return c;
}

const char* bit_text(std::uint16_t word, std::uint16_t bit, const char* set, const char* clear)
{
    return (word & bit) ? set : clear;
}

}  // namespace

void dump_buf(std::uint16_t count)
{
    std::printf("D%d", count);
    for (std::uint16_t i = 0; i < count; ++i)
        std::printf(" %04x", buf[i]);
    std::printf("\n");
}

void dumpProg(std::uint16_t start, std::uint16_t end) { pictools_area('A', read_program, start, end); }

void dumpData(std::uint16_t start, std::uint16_t end) { pictools_area('B', read_data, start, end); }

void dumphexProg(std::uint16_t start, std::uint16_t end) { hex_area(read_program, 0xFFFF, start, start, end); }

void dumphexData(std::uint16_t start)
{
    hex_area(read_data, 0xFF, static_cast<std::uint16_t>(chip_p->pic.data_address + start), start, chip_p->eeprom_size);
}

void dumpCfg()
{
    ConfigArea c = read_config(true);
    std::printf("I%04x %04x %04x %04x  # id locations\n", c.id[0], c.id[1], c.id[2], c.id[3]);
    std::printf("%s\n%s\n%s\nC%d 0 # %s\n",
                bit_text(c.fuses, 0x10, "P1 # Code protection off", "P0 # Code protection on"),
                bit_text(c.fuses, 0x08, "U1 # Power-Up Timer Enabled", "U0 # Power-Up Timer disabled"),
                bit_text(c.fuses, 0x04, "W1 # Watchdog Enabled", "W0 # Watchdog Disabled"), c.fuses & 3,
                xtal_names[c.fuses & 3]);
}

void dumphexCfg(bool ids, bool fuses)
{
    ConfigArea c = read_config(false);
    if (ids)
        write_hex_record(stdout, 4, chip_p->pic.id_address, c.id, format);
    if (fuses)
        write_hex_record(stdout, 1, chip_p->pic.config_address, &c.fuses, format);
}
