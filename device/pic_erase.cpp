// Erasing a PIC the way its family erases, keeping what the factory calibrated.
#include <vector>

#include "device/chip_table.h"
#include "device/pic_calibration.h"
#include "device/pic_commands.h"
#include "device/pic_driver.h"
#include "device/pic_frames.h"
#include "host/delay.h"

namespace {

using namespace pic_cmd;

const PicFacts& facts(const Programmer& p) { return p.chip_p->pic; }

void wait_erase(Programmer& p)
{
    if (!p.failed())
        host::usleep(p.lines, facts(p).erase_wait_us);
}

// Begin Programming runs what was selected; it counts as a cell programmed, as
// it always has.
void begin_and_wait(Programmer& p)
{
    xPipeBits(p, begin_programming, pic_cmd::bits);
    wait_erase(p);
    if (!p.failed())
        ++p.prog_w;
}

// The code-protect disable sequence begins with its own Load Configuration: the
// chip takes a Begin Programming only after a load, so a counter already in the
// configuration space (after -c or a file's fuses) is reset first.
// 1, 7, Begin Programming, 1, 7, after a load.
void disable_sequence(Programmer& p)
{
    pipeBits(p, erase_step_1, pic_cmd::bits);
    pipeBits(p, erase_step_2, pic_cmd::bits);
    begin_and_wait(p);
    pipeBits(p, erase_step_1, pic_cmd::bits);
    pipeBits(p, erase_step_2, pic_cmd::bits);
}

void protection_off(Programmer& p)
{
    if (p.pic.picPC >= facts(p).id_address)
        restart(p);
    jumpTo(p, facts(p).config_address);
    disable_sequence(p);
}

// The disable sequence once more, after a load for the data EEPROM: a part
// without bulk erases clears its data so.
void data_protection_off(Programmer& p)
{
    genericWrite(p, load_data, 0x3FFF);
    disable_sequence(p);
}

// From the configuration space, so that the ID words go too; timed by the chip.
// Load Configuration takes the counter there from anywhere: no reset before.
void erase_whole_chip(Programmer& p)
{
    genericWrite(p, load_configuration, 0x3FFF);
    p.pic.picPC = facts(p).id_address;
    pipeBits(p, pic_cmd::chip_erase, pic_cmd::bits);
    wait_erase(p);
    restart(p);
}

void bulk_erase(Programmer& p, int command, bool begun)
{
    pipeBits(p, command, pic_cmd::bits);
    if (begun)
        begin_and_wait(p);
    else
        wait_erase(p);
}

// From the configuration space, so that the ID words go with program memory
// (Load Configuration reaches it from anywhere); the data EEPROM with `data_too`.
void bulk_erases(Programmer& p, bool begun, bool data_too)
{
    genericWrite(p, load_configuration, 0x3FFF);
    p.pic.picPC = facts(p).id_address;
    bulk_erase(p, bulk_erase_program, begun);
    if (data_too) {
        genericWrite(p, load_data, 0x3FFF);
        bulk_erase(p, bulk_erase_data, begun);
    }
    restart(p);  // the chip is entered afresh after a bulk erase
}

// Parts differ in what the erase sequence does to the data EEPROM: some erase
// it only when the sequence turns code protection off. Every byte that does not
// read erased is programmed to 0xFF, which works on each of them, the 16C84 too;
// after a bulk erase it checks the erase.
int clear_data_eeprom(Programmer& p)
{
    std::vector<std::uint16_t> erased(p.chip_p->eeprom_size, 0xFF);
    return programData(p, facts(p).data_address, static_cast<int>(erased.size()), erased.data());
}

// The part's erase; the data EEPROM's own steps only with `data_too`.
void run_erase(Programmer& p, bool data_too)
{
    switch (facts(p).erase) {
    case PicErase::protect_off: protection_off(p); break;
    case PicErase::protect_off_then_bulk:
        protection_off(p);
        bulk_erases(p, true, data_too);
        break;
    case PicErase::bulk_self_timed: bulk_erases(p, false, data_too); break;
    case PicErase::chip_erase: erase_whole_chip(p); break;
    case PicErase::protect_off_program_and_data:
        protection_off(p);
        if (data_too)
            data_protection_off(p);
        break;
    }
}

// A bulk or chip erase may leave the configuration word as it was (some
// 16F628As keep it): it is read afterwards, and written erased when it is not.
bool erases_in_bulk(const Programmer& p)
{
    return facts(p).erase != PicErase::protect_off && facts(p).erase != PicErase::protect_off_program_and_data;
}

int config_erased(Programmer& p) { return program_config_word(p, erased_config(p), facts(p).bandgap_bits); }

}  // namespace

int erase_chip(Programmer& p)
{
    remember_calibration(p);
    run_erase(p, true);
    int failed = restore_osccal(p);
    // The bandgap bits are written back with the configuration word.
    if (erases_in_bulk(p))
        failed += config_erased(p);
    return failed + clear_data_eeprom(p);
}

int erase_for_file(Programmer& p, bool data_too)
{
    p.pic.erase_first = false;
    remember_calibration(p);
    run_erase(p, data_too);
    if (p.failed())
        return 0;
    ++p.erases;
    // The disable sequence alone may leave the data EEPROM as it was: its
    // bytes are read and cleared before they are taken for erased.
    const int failed = data_too && facts(p).erase == PicErase::protect_off ? clear_data_eeprom(p) : 0;
    p.pic.cells_erased = true;
    p.pic.osccal_owed = true;
    p.pic.config_owed = erases_in_bulk(p);
    return failed;
}

int finish_erase(Programmer& p)
{
    if (!p.pic.cells_erased)
        return 0;
    p.pic.cells_erased = false;
    int failed = 0;
    if (p.pic.osccal_owed)
        failed += restore_osccal(p);
    p.pic.osccal_owed = false;
    if (p.pic.config_owed)
        failed += config_erased(p);
    p.pic.config_owed = false;
    return failed;
}
