// tavrel -x and tavrel -d of 2 KB through the simulated loader: board time, clock
// pulses per byte (a byte written is 8 x 29 + 25 + 41 pulses and its handshake,
// a byte read 96 + 8 x 29 + 17 and its handshake; every 16-byte chunk adds an
// address frame), real time.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/bench_board.h"
#include "eeprom/pass_through.h"

namespace {

double pulses(const sim::Board& board)
{
    double n = 0;
    const auto& h = board.line_history();
    for (std::size_t i = 1; i < h.size(); ++i)
        n += h[i].lines.clock && !h[i - 1].lines.clock;
    return n;
}

template <typename Transfer>
void run(benchmark::State& state, Transfer transfer)
{
    support::ScratchDir dir;
    dir.write("lp_cfg", bench_board::lp_cfg);
    dir.write("board", "chip = passthrough\n");
    double board_s = 0, per_byte = 0;
    for (auto _ : state) {
        Programmer prog;
        bench_board::configure(dir, prog.wiring, prog.lines);
        bench_board::Quiet quiet;
        bench_board::opened(progSetup(prog));
        prog.EEWrThru = 1;
        sim::Board* board = sim::active_board(prog.lines.backend());
        board->record_lines();
        sim::BoardTime begin = board->now();
        transfer(prog);
        board_s = static_cast<double>(board->now() - begin) / 1e9;
        per_byte = pulses(*board) / 2048;
        bench_board::closed(close_connection(prog));
    }
    state.counters["board_s"] = board_s;
    state.counters["pulses_per_byte"] = per_byte;
}

void BM_LoadThrough(benchmark::State& state)
{
    std::vector<std::uint8_t> bytes(2048);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 97);
    run(state, [&](Programmer& prog) { programEEWrThru(prog, 0, 2048, bytes.data()); });
}

void BM_DumpThrough(benchmark::State& state)
{
    std::vector<std::uint8_t> bytes(2048);
    run(state, [&](Programmer& prog) { ReadThru(prog, 0, bytes.data(), 2048); });
}

BENCHMARK(BM_LoadThrough)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_DumpThrough)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
