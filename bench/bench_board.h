// Setting up the simulated board in-process for a benchmark, the way the programs
// open it, with the standard streams out of the way.
#pragma once

#include <cstdio>
#include <string>

#include "device/connection.h"
#include "device/pic_driver.h"
#include "eeprom/eeprom24.h"
#include "host/delay.h"
#include "pins/cfg_search.h"
#include "pins/line_state.h"
#include "pins/lp_cfg.h"
#include "sim/open_board.h"
#include "support/board_setup.h"
#include "support/hex_record.h"
#include "support/parallel_board.h"
#include "support/scratch_dir.h"

namespace bench_board {

// The parallel-port board, with no busy loop: the board's clock is virtual anyway.
inline const std::string lp_cfg = support::parallel_lp_cfg + "loop = 0\n";

// Reads the folder's lp_cfg afresh, as a new process would.
inline void configure(const support::ScratchDir& dir, Wiring& wiring, LineState& lines)
{
    support::read_lp_cfg(dir.path(), wiring, lines);
}

// Standard output and error go to /dev/null while it lives.
class Quiet {
public:
    Quiet() : out_(stdout), err_(stderr)
    {
        stdout = std::fopen("/dev/null", "w");
        stderr = std::fopen("/dev/null", "w");
    }
    ~Quiet()
    {
        std::fclose(stdout);
        std::fclose(stderr);
        stdout = out_;
        stderr = err_;
    }

private:
    std::FILE* out_;
    std::FILE* err_;
};

// A whole PIC as hex16: every program word, the ID words, the data EEPROM and
// the configuration word, none of them erased values (a 16F84's by default).
inline std::string full_image(unsigned program_words = 1024, unsigned data_bytes = 64)
{
    std::string hex;
    char words[64];
    for (unsigned a = 0; a < program_words; a += 8) {
        std::string data;
        for (unsigned i = 0; i < 8; ++i) {
            std::snprintf(words, sizeof words, "%04X", (a + i) * 7 & 0x3FFF);
            data += words;
        }
        hex += support::hex_record(8, a, 0, data);
    }
    hex += support::hex_record(4, 0x2000, 0, "0001000200030004");
    for (unsigned n = 0; n < data_bytes; n += 8) {
        std::string data;
        for (unsigned i = 0; i < 8; ++i) {
            std::snprintf(words, sizeof words, "00%02X", (n + i) ^ 0x5A);
            data += words;
        }
        hex += support::hex_record(8, 0x2100 + n, 0, data);
    }
    hex += support::hex_record(1, 0x2007, 0, "3FF1");
    return hex + ":00000001FF\n";
}

inline double resets(const sim::Board& board)
{
    double n = 0;
    const auto& h = board.line_history();
    for (std::size_t i = 1; i < h.size(); ++i)
        n += h[i].lines.mclr && !h[i - 1].lines.mclr;
    return n;
}

// The bench's own board opens, and closes; a failure to is the bench's fault,
// and throws.
inline void opened(const host::Status& up)
{
    if (!up)
        host::taken_as_value(up.error());
}
inline void closed(const host::Status& down) { opened(down); }

}  // namespace bench_board
