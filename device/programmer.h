// One run of one board: the wiring lp_cfg describes, the line state and its
// port, what the device and EEPROM code knows of the chip it drives, how much
// it tells, what it counts. The program's main owns it and hands it down; two
// of them drive two boards at once.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "device/chip_table.h"
#include "device/clocked_frame.h"
#include "device/config_settings.h"
#include "device/frame_trace.h"
#include "host/result.h"
#include "pins/line_state.h"
#include "pins/wiring.h"

constexpr int verify_force = 1;
constexpr int verify_readback = 2;
constexpr int verify_compare_only = 4;  // read and compare every cell, write none

// A program word written in a block, waiting to be read back.
struct ProgrammedWord {
    std::uint16_t address;
    std::uint16_t want;
};

// What the PIC driver knows of the chip between two calls.
struct PicSession {
    std::int32_t picPC = 0;   // mirror of the chip's address counter
    bool progUp = false;      // the connection is open
    bool fuses_done = false;  // -c/-C wrote the configuration word
    // CONFIG1 and CONFIG2: -c's named fields waiting for the next file's word,
    // over which they go; the words the run's last file gave.
    std::optional<ConfigOverlay> pending_config[2];
    std::optional<std::uint16_t> file_config[2];
    // How the next power-up enters programming mode: the connection's opening
    // sets it, then the chip row's way once the row is settled.
    EntryOrder entry = EntryOrder::vdd_first;
    // The factory's calibration as the chip held it before this run erased or
    // wrote anything (parts with an OSCCAL word and bandgap bits).
    bool osccal_read = false;
    bool bandgap_read = false;
    std::uint16_t osccal = 0x3FFF;
    std::uint16_t bandgap = 0;
    bool file_calibration = false;          // -O: a file's OSCCAL word and bandgap bits are written as they are
    std::vector<ProgrammedWord> unchecked;  // written in blocks, not read back yet
    bool erase_asked = false;               // a cell needed an erase first: said once
    // The target is powered in programming mode: a board that resets by MCLR
    // may then take the chip back to address 0 without a power cycle.
    bool powered = false;
    // The chip has taken no frame since it entered programming mode, this way:
    // a reset asked for now would change nothing.
    std::optional<EntryOrder> fresh;
    // The chip's counter is where picPC says, between frames. Lines clocked
    // otherwise (the self-test, the EEPROM probe) leave it unknown.
    bool counter_known = false;
    // The device ID read Vpp first in the self-test's power-up, before the
    // probe clocked the lines: the detection's first answer.
    std::optional<std::uint16_t> early_device_id;
    // cobrin -e: the next file goes in after a whole-chip erase (erase_first).
    // Once it ran, every cell reads erased, so the file's go in with the part's
    // fastest cycle and no read first (cells_erased); the OSCCAL word and the
    // configuration word are set back once the file's cells are in.
    bool erase_first = false;
    bool cells_erased = false;
    bool osccal_owed = false;
    bool config_owed = false;
    // Frames that must come back as sent, checked once the port has run them: on
    // a port that gathers, later frames go out in the same transfer first.
    std::vector<ClockedFrame> owed_echoes;
};

// A cell that does not hold what was asked, as the run left it.
struct CellFailure {
    std::uint32_t address;
    std::uint16_t want, have;
};

struct Programmer {
    Programmer() = default;
    Programmer(Programmer&&) = default;
    Programmer& operator=(Programmer&&) = default;
    // One that goes leaves the signal path's registry (run_end.h): a program ends
    // with its connection open only through exit, which keeps it.
    ~Programmer();

    Wiring wiring;    // as lp_cfg describes the board
    LineState lines;  // the line state, and the port with its backend and waits

    std::int16_t chiptype = 0;          // index of the selected row
    const chip_info* chip_p = nullptr;  // the selected row, once the connection is open

    // What a programming run counts and how it checks, reported at the end.
    int read_w = 0;  // cells read for comparison
    int prog_w = 0;  // cells (PIC) or bytes (24Cxx) programmed
    int errors = 0;  // failed read-backs
    std::vector<CellFailure> failed_cells;  // each cell counted as failed, for a caller that logs them
    int erases = 0;  // whole-chip erases before a file (-e)
    int verify = 0;  // verify_force | verify_readback | verify_compare_only

    std::int16_t device_verbose = 0;  // device-core traces: 1 connection, 2 per bit
    std::int16_t i2c_debug = 0;       // nonzero: trace every bus operation
    FrameTrace frame_trace;           // the trace lines waiting for their frames to run
    std::uint16_t i2cdelay = 0;       // extra microseconds after every line change, for slow parts

    // Nonzero: the EEPROM is a 24C16 behind a PIC running the loader, reached
    // over the pass-through link (only tavrel sets it).
    std::int16_t EEWrThru = 0;

    PicSession pic;

    // What stopped the run on the wire (a frame that did not come back as sent):
    // said when it came, with the target powered down.
    host::Status failure;
    // The run has failed: on the wire, or in its port (a device gone, which the
    // backend keeps). The drivers then touch nothing more, and the program's
    // main ends the run with run_status().
    bool failed() const { return !failure || lines.backend().failure(); }
    host::Status run_status() const
    {
        if (!failure)
            return failure;
        if (const host::Failure* lost = lines.backend().failure())
            return *lost;
        return {};
    }

    // The front end's verbosity (the number of -v); the port's waits trace by it.
    std::int16_t& verbose() { return lines.verbose; }
    std::int16_t verbose() const { return lines.verbose; }

    // The row `chiptype` selects; the "none" row while none is.
    const chip_info& selected_chip() const { return chips[chiptype > 0 && chiptype < chip_rows ? chiptype : 0]; }
    // A cell or page that does not hold what the file asks, in a compare-only
    // run: named on the error stream and counted as failed.
    bool comparing_only() const { return verify & verify_compare_only; }
};
