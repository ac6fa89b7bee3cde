// A whole 16F84 through the simulated board: its image programmed into an erased
// chip, the same image again, and the chip read back as lorrix -a does. Real
// time, and what the board saw.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "cobrin/loaders.h"
#include "cobrin/options.h"
#include "cobrin/pic_program.h"
#include "device/connection.h"
#include "host/delay.h"
#include "host/io_ports.h"
#include "host/verbose.h"
#include "lorrix/dump_writers.h"
#include "pins/cfg_search.h"
#include "pins/lp_cfg.h"
#include "pins/lp_io.h"
#include "sim/open_board.h"
#include "tests/support/pic_image.h"
#include "tests/support/scratch_dir.h"

namespace {

std::string full_image()
{
    std::string hex;
    char words[64];
    for (unsigned a = 0; a < 1024; a += 8) {
        std::string data;
        for (unsigned i = 0; i < 8; ++i) {
            std::snprintf(words, sizeof words, "%04X", (a + i) * 7 & 0x3FFF);
            data += words;
        }
        hex += testing_support::hex_record(8, a, 0, data);
    }
    hex += testing_support::hex_record(4, 0x2000, 0, "0001000200030004");
    for (unsigned n = 0; n < 64; n += 8) {
        std::string data;
        for (unsigned i = 0; i < 8; ++i) {
            std::snprintf(words, sizeof words, "00%02X", (n + i) ^ 0x5A);
            data += words;
        }
        hex += testing_support::hex_record(8, 0x2100 + n, 0, data);
    }
    hex += testing_support::hex_record(1, 0x2007, 0, "3FF1");
    return hex + ":00000001FF\n";
}

void reset_everything()
{
    reset_config();
    reset_lpb();
    reset_cfg_search();
    host::reset_delays();
    reset_device_state();
    reset_programming();
    verbose = 0;
}

// One cobrin -y run: open, program the file, close.
struct RunStats {
    double board_s = 0, resets = 0, begins = 0, accesses = 0;
};

RunStats run_once(const testing_support::ScratchDir& dir)
{
    reset_everything();
    lpb_cfg_read(dir.file("lp_cfg").c_str(), config_name_count, config_names);
    p_port_dir = dir.path() + "/";
    std::FILE* saved = stderr;
    stderr = std::fopen("/dev/null", "w");
    programInit();
    sim::Board* board = sim::active_board();
    board->record_lines();
    std::FILE* f = std::fopen(dir.file("image.hex").c_str(), "r");
    loaded_file_name = "image.hex";
    programIntel(f, format_hex16);
    std::fclose(f);
    RunStats stats;
    stats.board_s = static_cast<double>(board->now()) / 1e9;
    stats.accesses = static_cast<double>(board->port_accesses());
    const auto& h = board->line_history();
    for (std::size_t i = 1; i < h.size(); ++i)
        stats.resets += h[i].lines.mclr && !h[i - 1].lines.mclr;
    for (const sim::WireEvent& e : board->wire_log())
        stats.begins += e.kind == sim::WireEvent::Kind::pic_command && e.value == 8;
    progShutdown();
    std::fclose(stderr);
    stderr = saved;
    return stats;
}

// lp_cfg with no busy-loop count, a 16F84 board with its image, the hex file.
void prepare(const testing_support::ScratchDir& dir)
{
    dir.write("lp_cfg", "port = sim:board\nloop = 0\nbase = 0x378\npower = d0\nmclr = d1\nclock = d2\n"
                        "data = d3\ndata_f = ~busy\nclock_f = ack\n");
    dir.write("board", "chip = 16f84\nimage = chip.img\n");
    dir.write("image.hex", full_image());
}

void report(benchmark::State& state, const RunStats& s)
{
    state.counters["board_s"] = s.board_s;
    state.counters["resets_in_run"] = s.resets;
    state.counters["begin_programming"] = s.begins;
    state.counters["port_accesses"] = s.accesses;
}

void BM_FullImageIntoErasedChip(benchmark::State& state)
{
    testing_support::ScratchDir dir;
    prepare(dir);
    RunStats stats;
    for (auto _ : state) {
        state.PauseTiming();
        std::remove(dir.file("chip.img").c_str());
        state.ResumeTiming();
        stats = run_once(dir);
    }
    report(state, stats);
}

void BM_SameImageAgain(benchmark::State& state)
{
    testing_support::ScratchDir dir;
    prepare(dir);
    run_once(dir);
    RunStats stats;
    for (auto _ : state)
        stats = run_once(dir);
    report(state, stats);
}

// lorrix -a: program memory, configuration area and data EEPROM, as hex8.
RunStats read_all(const testing_support::ScratchDir& dir)
{
    reset_everything();
    lpb_cfg_read(dir.file("lp_cfg").c_str(), config_name_count, config_names);
    p_port_dir = dir.path() + "/";
    std::FILE* saved_err = stderr;
    std::FILE* saved_out = stdout;
    stderr = std::fopen("/dev/null", "w");
    stdout = std::fopen("/dev/null", "w");
    progSetup();
    sim::Board* board = sim::active_board();
    board->record_lines();
    dumphexProg(0, 1024);
    dumphexCfg(true, true);
    dumphexData(0);
    RunStats stats;
    stats.board_s = static_cast<double>(board->now()) / 1e9;
    stats.accesses = static_cast<double>(board->port_accesses());
    const auto& h = board->line_history();
    for (std::size_t i = 1; i < h.size(); ++i)
        stats.resets += h[i].lines.mclr && !h[i - 1].lines.mclr;
    progShutdown();
    std::fclose(stderr);
    std::fclose(stdout);
    stderr = saved_err;
    stdout = saved_out;
    return stats;
}

void BM_ReadWholeChip(benchmark::State& state)
{
    testing_support::ScratchDir dir;
    prepare(dir);
    run_once(dir);
    RunStats stats;
    for (auto _ : state)
        stats = read_all(dir);
    report(state, stats);
}

BENCHMARK(BM_FullImageIntoErasedChip)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SameImageAgain)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ReadWholeChip)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
