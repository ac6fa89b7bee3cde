#include "device/chip_table.h"

#include <cctype>
#include <cstdio>

namespace {

// Waits: the data sheet's figure for the cycle, as the peer programmers quote
// it, with a quarter on top, and never under the longest wait a peer programmer
// uses for the part. The 16x84 rows keep the 15 ms and 20 ms they always had: a
// 16F84's data EEPROM byte may take 20 ms, longer than a program word's cycle.
constexpr PicFacts pic16x84_family = {
    .id_address = 0x2000,
    .config_address = 0x2007,
    .data_address = 0x2100,
    .word_bits = 0x3FFF,
    .config_bits = 0x001F,  // bits 13:5 read 1 on a 16C84, whatever was written
    .program_wait_us = 15000,
    .data_wait_us = 20000,
    .erase_wait_us = 15000,
    .erase = PicErase::protect_off,
    .entry = EntryOrder::vdd_first,
    .device_id = 0,
    .revision_bits = 0,
    .cp_bits = 0x0010,  // bit 4 protects on each of them (16C84: the only CP bit)
    .cpd_bits = 0,
    .osccal_address = 0,
    .bandgap_bits = 0,
    .latches = 1,
    .word_write = PicWrite::begin,
    .data_write = PicWrite::begin,
    .config2_bits = 0,
    .calibration_address = 0,
    .data_window = 0,
    .erased_word_write = PicWrite::begin,
    .erased_word_wait_us = 15000,
    .erased_data_write = PicWrite::begin,
    .erased_data_wait_us = 20000,
};

constexpr PicFacts with_config(PicFacts f, std::uint16_t config_bits, std::uint16_t cp_bits)
{
    f.config_bits = config_bits;
    f.cp_bits = cp_bits;
    return f;
}

constexpr PicFacts with_id(PicFacts f, std::uint16_t device_id)
{
    f.device_id = device_id;
    f.revision_bits = 0x001F;
    return f;
}

constexpr PicFacts pic16c84 = with_config(pic16x84_family, 0x001F, 0x0010);
constexpr PicFacts pic16f84 = with_config(pic16x84_family, 0x3FFF, 0x3FF0);

// What the flash parts after the 16x84s share: Vpp first, a data-protect bit
// of their own, a revision in bits 4:0 of the device ID. Their waits are the
// data sheet's cycle (as the peer programmers quote it) with a quarter on top,
// and never under the longest wait a peer uses.
constexpr PicFacts flash(std::uint16_t config_bits, std::uint16_t cp_bits, PicErase erase, std::uint32_t program_us,
                         std::uint32_t data_us, std::uint32_t erase_us)
{
    PicFacts f = pic16x84_family;
    f.config_bits = config_bits;
    f.cp_bits = cp_bits;
    f.cpd_bits = 0x0100;
    f.erase = erase;
    f.entry = EntryOrder::vpp_first;
    f.revision_bits = 0x001F;
    f.program_wait_us = program_us;
    f.data_wait_us = data_us;
    f.erase_wait_us = erase_us;
    f.data_window = 0x2100;
    f.erased_word_wait_us = program_us;
    f.erased_data_wait_us = data_us;
    return f;
}

// The 16F627/628 and 16F870-877 have their data EEPROM reached at 0x2200 from the
// configuration space, as one peer does; it gives the same bytes as 0x2100 would
// (the low bits select them), but that peer does not say why it differs there.
constexpr PicFacts data_at_2200(PicFacts f)
{
    f.data_window = 0x2200;
    return f;
}

// Parts whose erased cells are written faster than by the cycle that erases
// first: `word_us` for a program word (or block), `data_us` for a data byte
// (0: data bytes keep the part's own cycle).
constexpr PicFacts erased_by(PicFacts f, PicWrite write, std::uint32_t word_us, std::uint32_t data_us = 0)
{
    f.erased_word_write = write;
    f.erased_word_wait_us = word_us;
    if (data_us != 0) {
        f.erased_data_write = write;
        f.erased_data_wait_us = data_us;
    }
    return f;
}

// The 16F84A also has the bulk erases (begun by Begin Programming, as the
// disable sequence is, which a protected chip still needs first) and Begin
// Programming Only: 8 ms for an erased word or byte, the data sheet's tPROG
// as a peer quotes it (another peer waits only 4 ms after its erase).
constexpr PicFacts with_bulk_erases(PicFacts f)
{
    f.erase = PicErase::protect_off_then_bulk;
    return erased_by(f, PicWrite::program_only, 8000, 8000);
}
constexpr PicFacts pic16f84a = with_bulk_erases(with_id(pic16f84, 0x0560));

// 16F627/628: 13 ms (erase and write) a cell; the disable sequence 15 ms, a
// bulk erase 5 ms (one peer waits 16.4 ms). CP twice over in bits 13:12, 11:10.
// Begin Programming Only writes an erased cell in 8 ms (peers: 4 to 10 ms).
constexpr PicFacts pic16f62x_family = erased_by(
    data_at_2200(flash(0x3DFF, 0x3C00, PicErase::protect_off_then_bulk, 17000, 17000, 19000)), PicWrite::program_only,
    10000, 10000);

// 16F627A/628A/648A: 4 ms a word, 6 ms a data byte (peers: up to 7 ms and
// 12 ms), 6 ms a bulk erase (peers: 10.9 ms).
constexpr PicFacts pic16f62xa_family = flash(0x21FF, 0x2000, PicErase::bulk_self_timed, 7000, 12000, 12000);

// 12F629/675, 16F630/676: 3 ms a word, 6 ms a data byte, 6 ms a bulk erase
// (peers: up to 8 ms, 8 ms and 12 ms). The factory's OSCCAL word at 0x03FF
// and bandgap bits 13:12 go with a bulk erase and are kept.
constexpr PicFacts with_calibration(PicFacts f)
{
    f.osccal_address = 0x03FF;
    f.bandgap_bits = 0x3000;
    return f;
}
constexpr PicFacts pic12f6xx_family =
    with_calibration(flash(0x01FF, 0x0080, PicErase::bulk_self_timed, 8000, 8000, 12000));

// The 16F87x(A) enter supply first, as the 16x84s do.
constexpr PicFacts supply_first(PicFacts f, std::uint16_t latches)
{
    f.entry = EntryOrder::vdd_first;
    f.latches = latches;
    return f;
}

// 16F873A/874A/876A/877A: Begin Programming erases and writes a block of 8
// words (or a configuration word, or a data byte) in 10 ms (one peer: 12 ms);
// Chip Erase 10 ms (one peer: 15 ms). CP bit 13.
// An erased block goes in by Begin Programming Only, ended by End Programming
// after 1 ms (peers: up to 1.2 ms).
constexpr PicFacts pic16f87xa_family = erased_by(
    supply_first(flash(0x2FCF, 0x2000, PicErase::chip_erase, 13000, 13000, 15000), 8), PicWrite::program_only_ended,
    1250);

// 16F87/88 and 16F818/819: words written in blocks of 4 by Begin Programming
// Only, ended by End Programming after 1 ms (peers: 2 ms); Begin Programming is
// an erase there, which a data byte gets first (4 ms at one peer). Chip Erase
// 10 ms (16F818/819: 8 ms; one peer waits 50 ms). The 16F87/88 have CONFIG2.
constexpr PicFacts externally_timed(std::uint16_t config2_bits)
{
    PicFacts f = supply_first(flash(0x3FFF, 0x2000, PicErase::chip_erase, 2000, 4000, 50000), 4);
    f.word_write = PicWrite::program_only_ended;
    f.data_write = PicWrite::erase_then_program_ended;
    f.erased_word_write = PicWrite::program_only_ended;
    f.erased_data_write = PicWrite::program_only_ended;  // an erased byte needs no erase half
    f.config2_bits = config2_bits;
    return f;
}
constexpr PicFacts pic16f87_family = externally_timed(0x0003);
constexpr PicFacts pic16f818_family = externally_timed(0);

// 16F882-887: Begin Programming writes a block of 4 (882-884) or 8 (886/887)
// words in 3 ms (peers: up to 5.3 ms for a configuration word), a data byte
// in 6 ms; bulk erases 6 ms (peers: 10.9 ms). CONFIG2, and the factory's
// calibration word at 0x2009, which an erase with the counter there would clear.
constexpr PicFacts pic16f88x(std::uint16_t latches)
{
    PicFacts f = flash(0x3FFF, 0x0040, PicErase::bulk_self_timed, 7000, 8000, 12000);
    f.cpd_bits = 0x0080;
    f.latches = latches;
    f.word_write = PicWrite::begin_program_only;
    f.erased_word_write = PicWrite::begin_program_only;
    f.config2_bits = 0x0700;
    f.calibration_address = 0x2009;
    return f;
}

// 16F870-877: 4 + 4 ms to erase and write a cell (a peer: 8 ms a data byte),
// no bulk erase: the disable sequence, 10.9 ms at one peer. CP in bits 13:12
// and 5:4.
// An erased word: Begin Programming Only, 4 ms (peers: up to 5 ms); data bytes
// keep the erase and write, which the peers use.
constexpr PicFacts pic16f87x_family = erased_by(
    data_at_2200(supply_first(flash(0x3BFF, 0x3030, PicErase::protect_off_program_and_data, 10000, 10000, 11000), 1)),
    PicWrite::program_only, 5000);

// 24C08 and 24C16: 16-byte pages, block bits 9-8 (bit 3 is the 24C08's A2 pin)
// and 10-8 in the control byte, a write cycle of at most 5 ms, 10 ms on older
// parts. 24C65: two address bytes and 8-byte pages that its 64-byte cache takes
// in one write, 5 ms each, so a 16-byte page write fills two of them.
constexpr Eeprom24Facts c24c16{16, 1, 0x0E, 10000};
constexpr Eeprom24Facts c24c08{16, 1, 0x06, 10000};
constexpr Eeprom24Facts c24c65{16, 2, 0x00, 10000};

}  // namespace

const chip_info chips[chip_rows] = {
    {"NONE ", 0, 0, chip_pic, 0, 0, {}, {}},
    // A 16C84, 16F84 or 16F84A, whichever is in the socket.
    {"16x84", 1684, 1, chip_pic, 1024, 64, pic16x84_family, {}},
    {"16x64", 1664, 2, chip_pic, 2048, 64, pic16x84_family, {}},
    {"24c16", 2416, 3, chip_i2c_eeprom, 0, 2048, {}, c24c16},
    {"24c08", 2408, 4, chip_i2c_eeprom, 0, 1024, {}, c24c08},
    {"24c65", 2465, 5, chip_i2c_eeprom, 0, 8192, {}, c24c65},
    {"16c84", 0, 6, chip_pic, 1024, 64, pic16c84, {}},
    {"16f83", 0, 7, chip_pic, 512, 64, pic16f84, {}},
    {"16f84", 0, 8, chip_pic, 1024, 64, pic16f84, {}},
    {"16f84a", 0, 9, chip_pic, 1024, 64, pic16f84a, {}},
    {"16f627", 0, 10, chip_pic, 1024, 128, with_id(pic16f62x_family, 0x07A0), {}},
    {"16f628", 0, 11, chip_pic, 2048, 128, with_id(pic16f62x_family, 0x07C0), {}},
    {"16f627a", 0, 12, chip_pic, 1024, 128, with_id(pic16f62xa_family, 0x1040), {}},
    {"16f628a", 0, 13, chip_pic, 2048, 128, with_id(pic16f62xa_family, 0x1060), {}},
    {"16f648a", 0, 14, chip_pic, 4096, 256, with_id(pic16f62xa_family, 0x1100), {}},
    {"12f629", 0, 15, chip_pic, 1024, 128, with_id(pic12f6xx_family, 0x0F80), {}},
    {"12f675", 0, 16, chip_pic, 1024, 128, with_id(pic12f6xx_family, 0x0FC0), {}},
    {"16f630", 0, 17, chip_pic, 1024, 128, with_id(pic12f6xx_family, 0x10C0), {}},
    {"16f676", 0, 18, chip_pic, 1024, 128, with_id(pic12f6xx_family, 0x10E0), {}},
    {"16f873a", 0, 19, chip_pic, 4096, 128, with_id(pic16f87xa_family, 0x0E40), {}},
    {"16f874a", 0, 20, chip_pic, 4096, 128, with_id(pic16f87xa_family, 0x0E60), {}},
    {"16f876a", 0, 21, chip_pic, 8192, 256, with_id(pic16f87xa_family, 0x0E00), {}},
    {"16f877a", 0, 22, chip_pic, 8192, 256, with_id(pic16f87xa_family, 0x0E20), {}},
    {"16f870", 0, 23, chip_pic, 2048, 64, with_id(pic16f87x_family, 0x0D00), {}},
    {"16f871", 0, 24, chip_pic, 2048, 64, with_id(pic16f87x_family, 0x0D20), {}},
    {"16f872", 0, 25, chip_pic, 2048, 64, with_id(pic16f87x_family, 0x08E0), {}},
    {"16f873", 0, 26, chip_pic, 4096, 128, with_id(pic16f87x_family, 0x0960), {}},
    {"16f874", 0, 27, chip_pic, 4096, 128, with_id(pic16f87x_family, 0x0920), {}},
    {"16f876", 0, 28, chip_pic, 8192, 256, with_id(pic16f87x_family, 0x09E0), {}},
    {"16f877", 0, 29, chip_pic, 8192, 256, with_id(pic16f87x_family, 0x09A0), {}},
    {"16f87", 0, 30, chip_pic, 4096, 256, with_id(pic16f87_family, 0x0720), {}},
    {"16f88", 0, 31, chip_pic, 4096, 256, with_id(pic16f87_family, 0x0760), {}},
    {"16f818", 0, 32, chip_pic, 1024, 128, with_id(pic16f818_family, 0x04C0), {}},
    {"16f819", 0, 33, chip_pic, 2048, 256, with_id(pic16f818_family, 0x04E0), {}},
    {"16f882", 0, 34, chip_pic, 2048, 128, with_id(pic16f88x(4), 0x2000), {}},
    {"16f883", 0, 35, chip_pic, 4096, 256, with_id(pic16f88x(4), 0x2020), {}},
    {"16f884", 0, 36, chip_pic, 4096, 256, with_id(pic16f88x(4), 0x2040), {}},
    {"16f886", 0, 37, chip_pic, 8192, 256, with_id(pic16f88x(8), 0x2060), {}},
    {"16f887", 0, 38, chip_pic, 8192, 256, with_id(pic16f88x(8), 0x2080), {}},
};

int chip_row(int number)
{
    for (int i = 1; i < chip_rows; ++i)
        if (chips[i].nameval != 0 && chips[i].nameval == number)
            return chips[i].chiptype;
    return chips[0].chiptype;
}

std::optional<int> chip_row_named(const std::string& name)
{
    auto same = [&name](const char* row) {
        std::size_t i = 0;
        for (; row[i] && i < name.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(name[i])) != row[i])
                return false;
        return row[i] == 0 && i == name.size();
    };
    for (int i = 1; i < chip_rows; ++i)
        if (same(chips[i].name))
            return i;
    return std::nullopt;
}

int set_chiptype(int c)
{
    if (c > 0)
        return chip_row(c);
    if (c == 0)
        return chips[0].chiptype;
    std::fprintf(stderr, " chips:");
    for (int i = 1; i < chip_rows; ++i)
        if (chips[i].nameval != 0)
            std::fprintf(stderr, " %d", chips[i].nameval);
    std::fprintf(stderr, "\n");
    return -1;
}

std::optional<int> chip_row_of_id(std::uint16_t word)
{
    for (int i = 1; i < chip_rows; ++i) {
        const PicFacts& f = chips[i].pic;
        if (chips[i].type == chip_pic && f.device_id != 0 && (word & ~f.revision_bits & 0x3FFF) == f.device_id)
            return i;
    }
    return std::nullopt;
}

std::string part_name(const chip_info& row)
{
    if (row.nameval != 0)
        return row.name;
    std::string name = "PIC";
    for (const char* c = row.name; *c; ++c)
        name += static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
    return name;
}
