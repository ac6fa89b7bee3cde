#include "device/part_detection.h"

#include <cstdio>
#include <optional>
#include <string>

#include "device/chip_table.h"
#include "device/pic_commands.h"
#include "device/pic_driver.h"
#include "device/pic_frames.h"

namespace {

constexpr std::uint16_t device_id_address = 0x2006;

bool no_id(std::uint16_t word) { return word == 0x3FFF || word == 0x0000; }

std::string hex4(std::uint16_t word)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%04X", word);
    return text;
}

// A part's row takes the chip of its ID; a part without one, a chip without one.
bool fits(int requested, std::uint16_t word, std::optional<int> found)
{
    return chips[requested].pic.device_id != 0 ? found == requested : no_id(word);
}

std::string what_answers(std::uint16_t word, std::optional<int> found)
{
    if (found)
        return "a " + part_name(chips[*found]) + " (device ID " + hex4(word) + ")";
    if (no_id(word))
        return "a chip without a device ID (0x2006 reads " + hex4(word) + ")";
    return "a chip of device ID " + hex4(word) + ", no part known here";
}

}  // namespace

std::uint16_t read_device_id(Programmer& p, EntryOrder order)
{
    p.pic.entry = order;
    restart(p);
    genericWrite(p, pic_cmd::load_configuration, 0x3FFF);
    for (std::uint16_t at = 0x2000; at < device_id_address; ++at)
        incrementAddress(p);
    p.pic.picPC = device_id_address;
    return genericRead(p, pic_cmd::read_program);
}

host::Result<int> settle_pic_row(Programmer& p, int requested)
{
    // Unasked, Vpp first (a part that runs its program with MCLR off answers
    // only so), then supply first for the parts that answer only that way.
    std::uint16_t word = requested == 0 && p.pic.early_device_id
                             ? *p.pic.early_device_id
                             : read_device_id(p, requested > 0 ? chips[requested].pic.entry : EntryOrder::vpp_first);
    if (requested == 0 && no_id(word) && !p.failed())
        word = read_device_id(p, EntryOrder::vdd_first);
    if (p.failed())
        return requested;  // the run ends with the port's failure
    const std::optional<int> found = chip_row_of_id(word);
    if (found)
        std::fprintf(stderr, "\ndetected %s, revision %u", part_name(chips[*found]).c_str(),
                     static_cast<unsigned>(word & chips[*found].pic.revision_bits));
    const bool forced = p.verify & verify_force;
    if (requested > 0) {
        if (fits(requested, word, found))
            return requested;
        const std::string clash = "the chip in the socket is " + what_answers(word, found) + ", not the " +
                                  part_name(chips[requested]) + " that -T names";
        if (!forced) {
            std::fputc('\n', stderr);  // the refusal starts a line of its own
            return host::Failure{1, clash + ": nothing was written; name the part in the socket, or give -F to go on"};
        }
        std::fprintf(stderr, "\n%s: going on as -F says", clash.c_str());
        return requested;
    }
    if (found)
        return *found;
    if (!no_id(word) && !forced) {
        std::fputc('\n', stderr);
        return host::Failure{1, "the chip in the socket is " + what_answers(word, std::nullopt) +
                                    ": nothing was written; name the part with -T and give -F to program it as that"};
    }
    return 0;  // none detected: the caller assumes the 16x84 row
}
