// Loading 2 KB into a 24C16 whose write cycle takes its longest, 5 ms: the board
// time against the least the chip and the wire allow, each page's transfer plus
// its write cycle, and the transfer that reads the page back.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/bench_board.h"
#include "device/chip_table.h"

namespace {

constexpr double write_cycle_s = 0.005;

void BM_Load2kInto24c16(benchmark::State& state)
{
    support::ScratchDir dir;
    dir.write("lp_cfg", bench_board::lp_cfg);
    dir.write("board", "chip = 24c16\nwrite_time_us = 5000\n");
    std::vector<std::uint8_t> bytes(2048);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 151);
    double board_s = 0, least_s = 0;
    for (auto _ : state) {
        Programmer prog;
        bench_board::configure(dir, prog.wiring, prog.lines);
        bench_board::Quiet quiet;
        bench_board::opened(progSetup(prog));
        sim::Board* board = sim::active_board(prog.lines.backend());
        board->record_wire();
        sim::BoardTime begin = board->now();
        programEE(prog, 0, 2048, bytes.data());
        board_s = static_cast<double>(board->now() - begin) / 1e9;
        // A page write's own transfer, from its start condition (a control byte
        // that writes) to its stop; a read-back is the one with a repeated start,
        // and has no write cycle.
        least_s = 0;
        const sim::WireLog& log = board->wire_log();
        for (std::size_t i = 0; i + 3 < log.size(); ++i) {
            bool page = log[i].kind == sim::WireEvent::Kind::i2c_start && (log[i + 1].value & 1) == 0 &&
                        log[i + 1].kind == sim::WireEvent::Kind::i2c_byte;
            if (!page)
                continue;
            std::size_t j = i + 1;
            bool read_back = false;
            for (; j < log.size() && log[j].kind != sim::WireEvent::Kind::i2c_stop; ++j)
                read_back = read_back || log[j].kind == sim::WireEvent::Kind::i2c_start;
            if (j < log.size() && j - i > 10)
                least_s += static_cast<double>(log[j].t - log[i].t) / 1e9 + (read_back ? 0 : write_cycle_s);
        }
        bench_board::closed(close_connection(prog));
    }
    state.counters["board_s"] = board_s;
    state.counters["least_s"] = least_s;
    state.counters["over_least"] = board_s / least_s - 1;
}

BENCHMARK(BM_Load2kInto24c16)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
