// cobrin -P on the simulated serial-port board: 4 KB from the target at 57600
// bit/s (divisor 2), shown as characters. bytes_per_s is real time; the board
// time it covers is what the line itself takes (10 bits a byte).
#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_board.h"
#include "cobrin/serial_relay.h"

namespace {

constexpr int com1 = 0x3F8;
constexpr int bytes = 4096;

void BM_RelayAt57600(benchmark::State& state)
{
    support::ScratchDir dir;
    dir.write("lp_cfg", "port = sim:board\nloop = 0\nbase = 0x3F8\nuniprogIV\n");
    dir.write("board", "chip = none\nserial_in = rx.bin\n");
    dir.write("rx.bin", std::string(bytes, 'x'));
    double board_s = 0;
    for (auto _ : state) {
        Programmer prog;
        RelayState relay;
        bench_board::configure(dir, prog.wiring, prog.lines);
        bench_board::Quiet quiet;
        bench_board::opened(progSetup(prog));
        sim::Board* board = sim::active_board(prog.lines.backend());
        program_uart(prog.lines, com1, 2);
        sim::BoardTime begin = board->now();
        for (int i = 0; i < bytes; ++i)
            relay_byte(prog.lines, com1, relay);
        board_s = static_cast<double>(board->now() - begin) / 1e9;
        bench_board::closed(close_connection(prog));
    }
    state.SetItemsProcessed(state.iterations() * bytes);
    state.counters["bytes_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * bytes, benchmark::Counter::kIsRate);
    state.counters["board_s"] = board_s;
}

BENCHMARK(BM_RelayAt57600)->Unit(benchmark::kMillisecond);

}  // namespace
