// The PIC driver's reads, for dumps, and the bench console's single steps.
#include <algorithm>
#include <vector>

#include "device/chip_table.h"
#include "device/pic_calibration.h"
#include "device/pic_commands.h"
#include "device/pic_driver.h"
#include "device/pic_frames.h"
#include "host/delay.h"
#include "host/progress.h"

namespace {

// The counter at the ID words, wherever it was.
void to_configuration(Programmer& p) { jumpTo(p, p.chip_p->pic.id_address); }

}  // namespace

// Covers the cells from `start` up to but not including `end`. With start 0, end 10 and group 4,
// `take` is called with 4, 4 and 2 words. A group of 0 or less never matches the size, so the
// whole area comes in one last call. The pointer handed to `take` holds only during that call, as
// the buffer is reused.
void read_area(Programmer& p, PicArea area, std::uint16_t start, std::uint16_t end, int group, TakeWords take)
{
    const int command = area == PicArea::program ? pic_cmd::read_program : pic_cmd::read_data;
    // For the data EEPROM `start` counts from its first byte, so the row's data address is added
    // for the jump, while the loop goes on counting from `start`.
    jumpTo(p, static_cast<std::uint16_t>(area == PicArea::program ? start : p.chip_p->pic.data_address + start));
    if (p.failed())
        return;
    std::vector<std::uint16_t> words;
    words.reserve(static_cast<std::size_t>(std::max(group, 0)));
    // 0 stands for no OSCCAL word to look out for, as in the data area.
    const std::uint16_t osccal_at = area == PicArea::program ? p.chip_p->pic.osccal_address : 0;
    for (std::uint16_t at = start; at < end; ++at) {
        words.push_back(genericRead(p, command));
        // A group only partly read is dropped too; groups already handed over stay with the
        // caller.
        if (p.failed())
            return;  // what was not read is not taken
        if (osccal_at != 0 && at == osccal_at)
            take_osccal(p, words.back());
        host::progress_advance();
        if (static_cast<int>(words.size()) == group) {
            take(words.data(), group);
            words.clear();
        }
        next_address(p);
    }
    if (!words.empty())
        take(words.data(), static_cast<int>(words.size()));
}

PicConfiguration read_configuration(Programmer& p)
{
    PicConfiguration c{};
    to_configuration(p);
    const int ids = static_cast<int>(std::size(c.id));
    while (p.pic.picPC < p.chip_p->pic.config_address) {
        int k = p.pic.picPC - p.chip_p->pic.id_address;
        // Cells between the last ID word and the configuration word are stepped over unread.
        if (k < ids)
            c.id[k] = genericRead(p, pic_cmd::read_program);
        next_address(p);
    }
    c.fuses = genericRead(p, pic_cmd::read_program);
    c.words = 1;
    const PicFacts& f = p.chip_p->pic;
    // How many words follow the configuration word. A calibration word two cells on gives 2, so
    // both are read and `words` ends at 3; CONFIG2 alone gives 1 and ends at 2; neither leaves 1.
    const int after = f.calibration_address ? f.calibration_address - f.config_address : f.config2_bits ? 1 : 0;
    for (std::uint16_t* next : {&c.config2, &c.calibration}) {
        if (c.words > after)
            break;
        next_address(p);
        *next = genericRead(p, pic_cmd::read_program);
        ++c.words;
    }
    return c;
}

std::uint16_t read_fuses(Programmer& p)
{
    to_configuration(p);
    while (p.pic.picPC < p.chip_p->pic.config_address)
        next_address(p);
    return genericRead(p, pic_cmd::read_program);
}

std::uint16_t read_config2(Programmer& p)
{
    to_configuration(p);
    while (p.pic.picPC < p.chip_p->pic.config_address + 1)
        next_address(p);
    return genericRead(p, pic_cmd::read_program);
}

std::uint16_t step_read(Programmer& p) { return genericRead(p, pic_cmd::read_program); }

void step_next(Programmer& p)
{
    pipeBits(p, pic_cmd::increment_address, pic_cmd::bits);
    ++p.pic.picPC;
}

std::uint16_t step_configuration(Programmer& p)
{
    genericWrite(p, pic_cmd::load_configuration, 0);
    // Without a selected row there is no ID address to set the mirror to, so it stays as it was.
    if (p.chip_p)
        p.pic.picPC = p.chip_p->pic.id_address;
    return genericRead(p, pic_cmd::read_program);
}

void step_program(Programmer& p, std::uint16_t word, unsigned long settle_us)
{
    genericWrite(p, pic_cmd::load_program, word);
    // pipeBits runs the gathered frames before returning, so the wait starts with the command
    // already sent. The word is not read back here.
    pipeBits(p, pic_cmd::begin_programming, pic_cmd::bits);
    if (!p.failed())
        host::usleep(p.lines, settle_us);
}
