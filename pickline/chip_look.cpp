/*
 * Classifies a socket in one pass: the ID word is read first and settles the matter for a part
 * with a device ID, while a part without one needs a data EEPROM read before it counts as present.
 */
#include "pickline/chip_look.h"

#include <optional>

#include "device/connection.h"
#include "device/part_detection.h"
#include "device/pic_commands.h"
#include "device/pic_driver.h"
#include "device/pic_frames.h"

namespace {

bool no_id(std::uint16_t word) { return word == 0x3FFF || word == 0x0000; }

constexpr std::uint16_t released = 0x3FFF;  // every bit read high: nothing drove the line

// The 16x84s: the data EEPROM from a reset, its first byte.
bool answers_a_read(Programmer& p)
{
    restart(p);
    return genericRead(p, pic_cmd::read_data) != released;
}

Socket what_is_in(Programmer& p, const chip_info& part, std::uint16_t word)
{
    std::optional<int> row = chip_row_of_id(word);
    if (part.pic.device_id != 0) {
        if (no_id(word))
            return Socket::empty;
        // IDs are compared, not rows: rows sharing one ID both match.
        return row && chips[*row].pic.device_id == part.pic.device_id ? Socket::chip : Socket::wrong_chip;
    }
    if (row)
        return Socket::wrong_chip;
    return answers_a_read(p) ? Socket::chip : Socket::empty;
}

}  // namespace

SocketLook look_at_socket(Programmer& p, const chip_info& part)
{
    SocketLook look;
    look.id_word = read_device_id(p, part.pic.entry);
    // On a failed connection `what` keeps its default, empty, so callers must test p.failed()
    // first.
    if (!p.failed())
        look.what = what_is_in(p, part, look.id_word);
    lines_down(p, false);
    return look;
}
