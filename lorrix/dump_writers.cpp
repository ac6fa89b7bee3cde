#include "lorrix/dump_writers.h"

#include <cstdio>

#include "device/chip_table.h"
#include "device/config_layout.h"
#include "device/pic_driver.h"
#include "eeprom/intel_hex.h"
#include "host/progress.h"
#include "lorrix/config_line.h"
#include "lorrix/fuse_lines.h"

namespace {

constexpr int per_line = 8;

// Gathers each group the driver reads in the writer's `buf`. The action lives
// as long as the read it is handed to.
template <typename Emit>
auto into_buf(DumpWriter& w, Emit emit, std::uint16_t mask)
{
    return [&w, emit, mask](const std::uint16_t* words, int count) {
        for (int i = 0; i < count; ++i)
            w.buf[i] = words[i] & mask;
        emit(static_cast<std::uint16_t>(count));
    };
}

// After a wire error nothing more is written: the run ends with what came before.
void pictools_area(Programmer& prog, DumpWriter& w, char letter, PicArea area, std::uint16_t start, std::uint16_t end)
{
    if (prog.failed())
        return;
    std::printf("%c%04x\n", letter, start);
    read_area(prog, area, start, end, per_line,
              into_buf(
                  w, [&w](std::uint16_t n) { dump_buf(w, n); }, 0xFFFF));
}

void hex_area(Programmer& prog, DumpWriter& w, PicArea area, std::uint16_t mask, std::uint16_t address,
              std::uint16_t start, std::uint16_t end)
{
    auto emit = [&](std::uint16_t n) {
        write_hex_record(stdout, n, address, w.buf, w.format);
        address = static_cast<std::uint16_t>(address + n);
    };
    read_area(prog, area, start, end, per_line, into_buf(w, emit, mask));
}

}  // namespace

void dump_buf(const DumpWriter& w, std::uint16_t count)
{
    std::printf("D%d", count);
    for (std::uint16_t i = 0; i < count; ++i)
        std::printf(" %04x", w.buf[i]);
    std::printf("\n");
}

void dumpProg(Programmer& prog, DumpWriter& w, std::uint16_t start, std::uint16_t end)
{
    pictools_area(prog, w, 'A', PicArea::program, start, end);
}

void dumpData(Programmer& prog, DumpWriter& w, std::uint16_t start, std::uint16_t end)
{
    pictools_area(prog, w, 'B', PicArea::data, start, end);
}

void dumphexProg(Programmer& prog, DumpWriter& w, std::uint16_t start, std::uint16_t end)
{
    hex_area(prog, w, PicArea::program, 0xFFFF, start, start, end);
}

void dumphexData(Programmer& prog, DumpWriter& w, std::uint16_t start)
{
    hex_area(prog, w, PicArea::data, 0xFF, static_cast<std::uint16_t>(prog.chip_p->pic.data_address + start), start,
             prog.chip_p->eeprom_size);
}

void dumpCfg(Programmer& prog)
{
    if (prog.failed())
        return;
    std::printf("T84  # I can only understand '84s\n");
    PicConfiguration c = read_configuration(prog);
    if (prog.failed())
        return;
    std::printf("I%04x %04x %04x %04x  # id locations\n", c.id[0], c.id[1], c.id[2], c.id[3]);
    std::fputs(pictools_fuse_lines(config_layout(*prog.chip_p), c.fuses, prog.chip_p->pic.cp_bits).c_str(), stdout);
    note_config_fields(prog, c.fuses);
}

void dumphexCfg(Programmer& prog, const DumpWriter& w, bool ids, bool fuses)
{
    PicConfiguration c = read_configuration(prog);
    if (prog.failed())
        return;
    if (ids)
        write_hex_record(stdout, 4, prog.chip_p->pic.id_address, c.id, w.format);
    if (fuses) {
        const std::uint16_t words[] = {c.fuses, c.config2, c.calibration};
        write_hex_record(stdout, c.words, prog.chip_p->pic.config_address, words, w.format);
        note_config_fields(prog, c.fuses);
    }
}
