// Heap allocations of a whole 16F84 image programmed into an erased chip on the
// simulated parallel-port board, opened as the programs open it: in all, and
// per port access. A frame that allocates shows as some per access.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "bench/bench_board.h"
#include "bench/counting_new.h"
#include "cobrin/loaders.h"
#include "cobrin/options.h"

namespace {

void BM_AllocationsPerFullChip(benchmark::State& state)
{
    support::ScratchDir dir;
    dir.write("lp_cfg", bench_board::lp_cfg);
    dir.write("board", "chip = 16f84\nimage = chip.img\n");
    dir.write("image.hex", bench_board::full_image());
    std::uint64_t made = 0, accesses = 0;
    for (auto _ : state) {
        std::remove(dir.file("chip.img").c_str());
        const std::uint64_t before = heap_allocations();
        Programmer prog;
        bench_board::configure(dir, prog.wiring, prog.lines);
        bench_board::Quiet quiet;
        bench_board::opened(programInit(prog));
        std::FILE* f = std::fopen(dir.file("image.hex").c_str(), "r");
        programIntel(prog, f, format_hex16, "image.hex").value();  // a refusal throws: the input is the bench's own
        std::fclose(f);
        accesses = sim::active_board(prog.lines.backend())->port_accesses();
        bench_board::closed(close_connection(prog));
        made = heap_allocations() - before;
    }
    state.counters["allocations"] = static_cast<double>(made);
    state.counters["port_accesses"] = static_cast<double>(accesses);
    state.counters["allocations_per_access"] = static_cast<double>(made) / static_cast<double>(accesses);
}

BENCHMARK(BM_AllocationsPerFullChip)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
