// The PIC driver's reads, for dumps, and the bench console's single steps.
#include <algorithm>
#include <vector>

#include "device/chip_table.h"
#include "device/pic_commands.h"
#include "device/pic_driver.h"
#include "device/pic_frames.h"
#include "host/delay.h"
#include "host/progress.h"

namespace {

void increment(PicSession& s)
{
    incrementAddress();
    ++s.picPC;
}

// From a fresh reset: Load Configuration, then the counter at the ID words.
void to_configuration(PicSession& s)
{
    restart(s);
    genericWrite(pic_cmd::load_configuration, 0x3FFF);
    s.picPC = chip_p->pic.id_address;
}

}  // namespace

void read_area(PicSession& s, PicArea area, std::uint16_t start, std::uint16_t end, int group, const TakeWords& take)
{
    const int command = area == PicArea::program ? pic_cmd::read_program : pic_cmd::read_data;
    restart(s);
    while (s.picPC < start)
        increment(s);
    std::vector<std::uint16_t> words;
    words.reserve(static_cast<std::size_t>(std::max(group, 0)));
    for (std::uint16_t at = start; at < end; ++at) {
        words.push_back(genericRead(command));
        host::progress_advance();
        if (static_cast<int>(words.size()) == group) {
            take(words.data(), group);
            words.clear();
        }
        increment(s);
    }
    if (!words.empty())
        take(words.data(), static_cast<int>(words.size()));
}

PicConfiguration read_configuration(PicSession& s)
{
    PicConfiguration c{};
    to_configuration(s);
    const int ids = static_cast<int>(std::size(c.id));
    while (s.picPC < chip_p->pic.config_address) {
        int k = s.picPC - chip_p->pic.id_address;
        if (k < ids)
            c.id[k] = genericRead(pic_cmd::read_program);
        increment(s);
    }
    c.fuses = genericRead(pic_cmd::read_program);
    return c;
}

std::uint16_t read_fuses(PicSession& s)
{
    to_configuration(s);
    while (s.picPC < chip_p->pic.config_address)
        increment(s);
    return genericRead(pic_cmd::read_program);
}

std::uint16_t step_read(PicSession&) { return genericRead(pic_cmd::read_program); }

void step_next(PicSession& s)
{
    pipeBits(pic_cmd::increment_address, pic_cmd::bits);
    ++s.picPC;
}

std::uint16_t step_configuration(PicSession& s)
{
    genericWrite(pic_cmd::load_configuration, 0);
    if (chip_p)
        s.picPC = chip_p->pic.id_address;
    return genericRead(pic_cmd::read_program);
}

void step_program(PicSession&, std::uint16_t word, unsigned long settle_us)
{
    genericWrite(pic_cmd::load_program, word);
    pipeBits(pic_cmd::begin_programming, pic_cmd::bits);
    host::usleep(settle_us);
}
