// A whole 16F84 through the simulated board: its image programmed into an erased
// chip, the same image again, and the chip read back as lorrix -a does. Real
// time, and what the board saw.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench/bench_board.h"
#include "cobrin/loaders.h"
#include "cobrin/options.h"
#include "lorrix/dump_writers.h"
#include "support/pic_image.h"

namespace {

struct RunStats {
    double board_s = 0, resets = 0, begins = 0, accesses = 0;
};

// What the board saw of a run, before the connection closes.
RunStats seen_by(const sim::Board& board)
{
    RunStats stats;
    stats.board_s = static_cast<double>(board.now()) / 1e9;
    stats.accesses = static_cast<double>(board.port_accesses());
    stats.resets = bench_board::resets(board);
    for (const sim::WireEvent& e : board.wire_log())
        stats.begins += e.kind == sim::WireEvent::Kind::pic_command && e.value == 8;
    return stats;
}

// One cobrin -y run: open, program the file, close.
RunStats run_once(const support::ScratchDir& dir)
{
    Programmer prog;
    bench_board::configure(dir, prog.wiring, prog.lines);
    bench_board::Quiet quiet;
    bench_board::opened(programInit(prog));
    sim::Board* board = sim::active_board(prog.lines.backend());
    board->record_lines();
    std::FILE* f = std::fopen(dir.file("image.hex").c_str(), "r");
    programIntel(prog, f, format_hex16, "image.hex").value();  // a refusal throws: the input is the bench's own
    std::fclose(f);
    RunStats stats = seen_by(*board);
    bench_board::closed(close_connection(prog));
    return stats;
}

// lp_cfg with no busy-loop count, a 16F84 board with its image, the hex file.
void prepare(const support::ScratchDir& dir)
{
    dir.write("lp_cfg", bench_board::lp_cfg);
    dir.write("board", "chip = 16f84\nimage = chip.img\n");
    dir.write("image.hex", bench_board::full_image());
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
    support::ScratchDir dir;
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

// `run` repeated on a chip that already holds the image.
void on_a_programmed_chip(benchmark::State& state, RunStats (*run)(const support::ScratchDir&))
{
    support::ScratchDir dir;
    prepare(dir);
    run_once(dir);
    RunStats stats;
    for (auto _ : state)
        stats = run(dir);
    report(state, stats);
}

void BM_SameImageAgain(benchmark::State& state) { on_a_programmed_chip(state, run_once); }

// lorrix -a: program memory, configuration area and data EEPROM, as hex8.
RunStats read_all(const support::ScratchDir& dir)
{
    Programmer prog;
    bench_board::configure(dir, prog.wiring, prog.lines);
    bench_board::Quiet quiet;
    bench_board::opened(progSetup(prog));
    sim::Board* board = sim::active_board(prog.lines.backend());
    board->record_lines();
    DumpWriter writer;
    dumphexProg(prog, writer, 0, 1024);
    dumphexCfg(prog, writer, true, true);
    dumphexData(prog, writer, 0);
    RunStats stats = seen_by(*board);
    bench_board::closed(close_connection(prog));
    return stats;
}

void BM_ReadWholeChip(benchmark::State& state) { on_a_programmed_chip(state, read_all); }

BENCHMARK(BM_FullImageIntoErasedChip)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SameImageAgain)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ReadWholeChip)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
