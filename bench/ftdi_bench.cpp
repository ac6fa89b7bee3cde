// A whole 16F84 image into an erased chip through the FTDI backend, over the fake
// FT232R and the simulated board ("port = ftdi-sim:board"), opened as the
// programs open it. Counted: libftdi's writes and reads (usb_transfers), the
// bytes per write, and what the run would take on USB at 1 ms per transfer on
// top of the board's time (the chip's waits and the bytes clocked out), against
// the waits alone.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "bench/bench_board.h"
#include "cobrin/loaders.h"
#include "cobrin/options.h"
#include "host/backend.h"
#include "port/ftdi_backend.h"
#include "port/open_io.h"
#include "sim/fake_ft232r.h"
#include "support/board_wirings.h"

namespace {

constexpr double transfer_s = 1e-3;

void BM_FtdiFullChip(benchmark::State& state)
{
    support::ScratchDir dir;
    dir.write("lp_cfg", support::ftdi_lp_cfg + "loop = 0\n");
    dir.write("board", "chip = 16f84\nimage = chip.img\n");
    dir.write("image.hex", bench_board::full_image());
    host::FtdiCounts counts;
    double board_s = 0;
    for (auto _ : state) {
        std::remove(dir.file("chip.img").c_str());
        Programmer prog;
        bench_board::configure(dir, prog.wiring, prog.lines);
        bench_board::Quiet quiet;
        bench_board::opened(programInit(prog));
        auto& ftdi = dynamic_cast<host::FtdiBackend&>(prog.lines.backend());
        std::FILE* f = std::fopen(dir.file("image.hex").c_str(), "r");
        programIntel(prog, f, format_hex16, "image.hex").value();  // a refusal throws: the input is the bench's own
        std::fclose(f);
        auto& chip = dynamic_cast<sim::FakeFt232r&>(ftdi.calls());
        lines_down(prog, false);
        prog.lines.run_gathered();
        counts = ftdi.counts();
        board_s = static_cast<double>(chip.board().now()) * 1e-9;
        bench_board::closed(close_connection(prog));
    }
    double clocked_s = static_cast<double>(counts.bytes_written) * static_cast<double>(host::byte_ns) * 1e-9;
    double waits_s = board_s - clocked_s;
    double usb_s = static_cast<double>(counts.transfers) * transfer_s + board_s;
    state.counters["usb_transfers"] = static_cast<double>(counts.transfers);
    state.counters["writes"] = static_cast<double>(counts.writes);
    state.counters["bytes_per_write"] = static_cast<double>(counts.bytes_written) / static_cast<double>(counts.writes);
    state.counters["usb_s"] = usb_s;
    state.counters["waits_s"] = waits_s;
    state.counters["usb_over_waits"] = usb_s / waits_s;
}

BENCHMARK(BM_FtdiFullChip)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
