/*
 * Runs one programmer board for the production line: it opens the connection, then alternates
 * between waiting for a chip, handling it and waiting for its removal. The ProductionLine passed
 * in holds what the boards share: the claims on chips, the serial numbers, the log and the stop
 * signal. A failure of the port ends only this board, while a failure of the serial counter or the
 * log also stops the line. Once the board is open, every way out of the loop leads to the single
 * close at the end.
 */
#include "pickline/board_line.h"

#include <string>

#include "device/connection.h"
#include "host/delay.h"
#include "pickline/chip_look.h"
#include "pins/lp_cfg.h"

namespace {

host::Status open_board(Programmer& p, const JobBoard& board, const JobWork& work)
{
    host::Result<int> read = lpb_cfg_read(board.path.c_str(), p.wiring);
    if (!read)
        return read.error();
    // A negative count is a missing file, told apart from a file that was found but could not be
    // read.
    if (*read < 0)
        return host::Failure{1, "no such lp_cfg (" + board.path + ")"};
    // The folder keeps its trailing slash: "boards/a.cfg" gives "boards/", and a bare "a.cfg"
    // gives an empty folder.
    std::size_t slash = board.path.rfind('/');
    p.wiring.folder = slash == std::string::npos ? "" : board.path.substr(0, slash + 1);
    use_wiring(&p.lines, p.wiring);
    // The job names the chip, so the row is set before progSetup, which is told to leave detection
    // to the caller.
    p.chiptype = static_cast<std::int16_t>(work.job.chip_row);
    if (host::Status up = progSetup(p, LoopbackFailure::ends_the_run, Detection::left_to_caller); !up)
        return up;
    p.pic.progUp = true;
    return {};
}

std::string tally_text(const Tally& t)
{
    std::string text = "done " + std::to_string(t.done) + ", failed " + std::to_string(t.failed);
    if (t.next_serial)
        text += ", next serial " + std::to_string(*t.next_serial);
    return text;
}

// Looks every look_interval_ms until the socket is (or is not) `what`.
host::Result<SocketLook> wait_for(Programmer& p, ProductionLine& line, bool chip_wanted)
{
    for (;;) {
        SocketLook look = look_at_socket(p, *line.work().part);
        if (host::Status port = p.run_status(); !port)
            return port.error();
        // A wrong chip counts as present, so it ends a wait for a chip and prolongs a wait for
        // removal. When the line wants no more, the last look is returned whatever it shows, so
        // callers must check it.
        if ((look.what != Socket::empty) == chip_wanted || !line.more_wanted())
            return look;
        host::delay_ms(p.lines, look_interval_ms);
    }
}

// A failure of the job's own files stops every board: no chip may be
// programmed without its number kept or its line logged.
host::Failure stops_the_line(ProductionLine& line, host::Failure failure)
{
    line.stop();
    return failure;
}

// The chip in the socket tried and logged (`last`); false when the line has
// all its chips already, and this one is left as it is.
host::Result<bool> one_chip(Programmer& p, ProductionLine& line, const JobBoard& board, const SocketLook& look,
                            ChipRecord& last)
{
    // An empty socket or a wrong chip is only logged: it claims none of the line's chips and uses
    // up no serial number.
    if (look.what != Socket::chip) {
        last = chip_record(line.work(), board.named, look);
        last.message =
            look.what == Socket::empty ? "the socket is empty" : "the chip in the socket is not the job's " + last.part;
        if (host::Status logged = line.log(last); !logged)
            return stops_the_line(line, logged.error());
        return true;
    }
    // Claimed before anything is programmed, so that boards working side by side do not exceed the
    // number of chips wanted.
    if (!line.claim_chip())
        return false;
    // Checked before a serial number is taken, so a chip refused here does not use one up.
    if (!line.work().job.erase && is_code_protected(p, line.work())) {
        last = chip_record(line.work(), board.named, look);
        last.result = ChipResult::protected_chip;
        last.message = "the chip is code-protected, and the job does not erase it (erase = yes would)";
        if (host::Status logged = line.log(last); !logged)
            return stops_the_line(line, logged.error());
        return true;
    }
    host::Result<std::optional<std::uint64_t>> serial = line.take_serial();
    if (!serial)
        return stops_the_line(line, serial.error());
    host::Result<ChipRecord> r = program_chip(p, line.work(), board.named, look, *serial);
    if (!r)
        return stops_the_line(line, r.error());
    last = *r;
    // Logged before the board fault below is returned, so a chip that was handed a number leaves
    // its record even when the board then drops out.
    if (host::Status logged = line.log(last); !logged)
        return stops_the_line(line, logged.error());
    if (last.result == ChipResult::board_fault)
        return host::Failure{1, last.message};
    return true;
}

}  // namespace

int once_status(ChipResult result)
{
    // Verify failure alone has its own status; an empty socket, a wrong or protected chip and a
    // board fault all give 1.
    switch (result) {
    case ChipResult::ok: return 0;
    case ChipResult::verify_failed: return 3;
    default: return 1;
    }
}

host::Status run_board(ProductionLine& line, const JobBoard& board, bool once)
{
    Programmer p;
    if (host::Status up = open_board(p, board, line.work()); !up)
        return up;
    ChipRecord last;
    host::Status status;
    if (once) {
        host::Result<bool> tried = one_chip(p, line, board, look_at_socket(p, *line.work().part), last);
        if (!tried)
            status = tried.error();
        else if (last.result != ChipResult::ok)
            status =
                host::Failure{once_status(last.result), std::string(result_word(last.result)) + ": " + last.message};
    }
    // The status is tested too, because a failed wait for removal at the bottom of the loop sets
    // it without a break.
    while (!once && status && line.more_wanted()) {
        line.say("pickline: " + board.named + ": waiting for a chip (" + tally_text(line.tally()) + ")");
        host::Result<SocketLook> in = wait_for(p, line, true);
        if (!in) {
            status = in.error();
            break;
        }
        if (in->what == Socket::empty)
            break;  // stopped while waiting
        host::Result<bool> tried = one_chip(p, line, board, *in, last);
        if (!tried) {
            status = tried.error();
            break;
        }
        // Another board claimed the last chip while this one was waiting.
        if (!*tried)
            break;
        line.say("pickline: " + board.named + ": " + result_word(last.result) +
                 (last.message.empty() ? "" : " (" + last.message + ")") + "; take the chip out (" +
                 tally_text(line.tally()) + ")");
        // Without this wait the next pass would find the finished chip still in the socket and
        // program it again.
        if (host::Result<SocketLook> out = wait_for(p, line, false); !out)
            status = out.error();
    }
    // Closed on failure as well, but a close error is reported only if nothing failed earlier, so
    // the first cause is kept.
    if (host::Status closed = close_connection(p); status && !closed)
        status = closed;
    return status;
}
