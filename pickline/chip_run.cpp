/*
 * Takes one chip through a run on an already open connection. is_code_protected and program_chip
 * each call start_afresh before they touch the chip, so neither relies on what the other left in
 * the Programmer. program_chip builds the serial cells, hands the patched image to the loader as
 * an in-memory hex file, then takes the outcome from the counters and the failure list that the
 * run left in the Programmer.
 */
#include "pickline/chip_run.h"

#include <cstdio>

#include "cobrin/loaders.h"
#include "device/connection.h"
#include "device/pic_driver.h"
#include "pickline/patched_image.h"
#include "pickline/serial_number.h"

namespace {

// The driver's state of the chip before: nothing carries over from the one
// before it but the open connection.
void start_afresh(Programmer& p, const JobWork& work)
{
    // The whole session is replaced first: set earlier, progUp, entry and erase_first would be
    // wiped by it.
    p.pic = PicSession{};
    p.pic.progUp = true;
    p.pic.entry = work.part->pic.entry;
    p.chip_p = work.part;
    p.read_w = p.prog_w = p.errors = p.erases = 0;
    p.failed_cells.clear();
    p.verify = work.job.verify ? verify_readback : 0;
    p.pic.erase_first = work.job.erase;
}

host::Result<int> program_image(Programmer& p, const JobWork& work, const std::vector<SerialCell>& cells)
{
    std::string hex = patched_hex16(work.image, *work.part, cells, work.job.config);
    // The stream reads straight from hex's buffer, so hex must stay alive and unchanged until
    // fclose.
    std::FILE* f = fmemopen(hex.data(), hex.size(), "r");
    if (!f)
        return host::Failure{1, "cannot hand the image to the loader: out of memory"};
    host::Result<int> failed = programIntel(p, f, format_hex16, work.image.name);
    std::fclose(f);
    return failed;
}

}  // namespace

bool is_code_protected(Programmer& p, const JobWork& work)
{
    start_afresh(p, work);
    const std::uint16_t cp = work.part->pic.cp_bits;
    // A protection bit reads 1 when off, so one cleared bit is enough: with cp 0x3000, fuses of
    // 0x1FFF leave 0x1000, which is not cp, and the chip is protected.
    const bool on = cp != 0 && (read_fuses(p) & cp) != cp;
    if (!p.failed())
        lines_down(p, false);
    return on;
}

ChipRecord chip_record(const JobWork& work, const std::string& board, const SocketLook& look)
{
    ChipRecord r;
    r.time = std::chrono::system_clock::now();
    r.board = board;
    r.part = part_name(*work.part);
    if (look.what != Socket::empty && !(look.id_word == 0x3FFF || look.id_word == 0)) {
        // With revision_bits 0x001F, an ID word of 0x1066 splits into device 0x1060 and revision
        // 0x06.
        r.device_id = look.id_word & ~work.part->pic.revision_bits;
        r.revision = look.id_word & work.part->pic.revision_bits;
    }
    r.image_sum = work.image_sum;
    r.image_sha256 = work.image.sha256;
    r.config = work.config;
    r.result = look.what == Socket::empty        ? ChipResult::no_chip
               : look.what == Socket::wrong_chip ? ChipResult::wrong_chip
                                                 : ChipResult::ok;
    return r;
}

host::Result<ChipRecord> program_chip(Programmer& p, const JobWork& work, const std::string& board,
                                      const SocketLook& look, std::optional<std::uint64_t> serial)
{
    ChipRecord r = chip_record(work, board, look);
    r.serial = serial;
    std::vector<SerialCell> cells;
    // Made before the chip is touched, so a number that does not fit leaves it unprogrammed.
    if (serial) {
        host::Result<std::vector<SerialCell>> made = serial_cells(work.job.serial, *work.part, *serial);
        if (!made)
            return made.error();
        cells = *made;
    }
    start_afresh(p, work);
    const std::uint64_t started = p.lines.backend().clock_ns();
    host::Result<int> failed = program_image(p, work, cells);
    if (!failed)
        return failed.error();  // the image was checked before: a refusal now is the job's
    // The wire comes first: cells that failed over a broken connection say nothing about the chip.
    if (host::Status wire = p.run_status(); !wire) {
        r.result = ChipResult::board_fault;
        r.message = wire.error().message;
    } else if (*failed > 0) {
        r.result = ChipResult::verify_failed;
        r.message = std::to_string(*failed) + " cells do not hold what was asked";
    }
    for (const CellFailure& cell : p.failed_cells)
        r.failed_cells.push_back({cell.address, cell.want, cell.have});
    r.cells_read = p.read_w;
    r.cells_programmed = p.prog_w;
    if (!p.failed())
        lines_down(p, false);
    r.board_time_s = static_cast<double>(p.lines.backend().clock_ns() - started) * 1e-9;
    return r;
}
