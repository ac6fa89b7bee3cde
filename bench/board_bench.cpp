// Port accesses through the simulated board, with a PIC busy in a read loop:
// what reading or writing a whole chip costs in real time.
#include <benchmark/benchmark.h>

#include "support/board_host.h"

namespace {

void BM_BoardPicReadLoop(benchmark::State& state)
{
    support::BoardFixture fixture;
    auto board = fixture.open("chip = 16f84\n");
    support::BoardHost host(*board);
    host.enter();
    std::uint64_t before = board->now();
    for (auto _ : state) {
        benchmark::DoNotOptimize(host.read(0x04));
        host.command(0x06);
    }
    // Every access advances the board by 1 us.
    double accesses = static_cast<double>(board->now() - before) / 1000.0;
    state.counters["ns_per_access"] =
        benchmark::Counter(accesses, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_BoardPicReadLoop);

}  // namespace
