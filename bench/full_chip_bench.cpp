// A whole 16F84 through the simulated board: its image programmed into an erased
// chip, the same image again, and the chip read back as lorrix -a does. Real
// time, and what the board saw. Then each part of the parts table, programmed
// whole and read back: board time against the chip's floor, the sum of its
// cycles.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "bench/bench_board.h"
#include "bench/part_floors.h"
#include "cobrin/loaders.h"
#include "cobrin/options.h"
#include "device/chip_table.h"
#include "lorrix/dump_writers.h"
#include "sim/pic_families.h"
#include "sim/pic_variants.h"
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

// One cobrin -y run: open, program the file, close; `chip` as -T names it
// (empty: detected). With `erase_first`, as cobrin -e -y runs it.
RunStats run_once(const support::ScratchDir& dir, const std::string& chip = "", bool erase_first = false)
{
    Programmer prog;
    bench_board::configure(dir, prog.wiring, prog.lines);
    if (!chip.empty())
        prog.chiptype = static_cast<std::int16_t>(chip_row_named(chip).value());
    bench_board::Quiet quiet;
    bench_board::opened(programInit(prog));
    sim::Board* board = sim::active_board(prog.lines.backend());
    board->record_lines();
    board->record_wire();
    prog.pic.erase_first = erase_first;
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

RunStats run_detected(const support::ScratchDir& dir) { return run_once(dir); }

void BM_SameImageAgain(benchmark::State& state) { on_a_programmed_chip(state, run_detected); }

// lorrix -a: program memory, configuration area and data EEPROM, as hex8.
RunStats read_all(const support::ScratchDir& dir)
{
    Programmer prog;
    bench_board::configure(dir, prog.wiring, prog.lines);
    bench_board::Quiet quiet;
    bench_board::opened(progSetup(prog));
    sim::Board* board = sim::active_board(prog.lines.backend());
    board->record_lines();
    board->record_wire();
    DumpWriter writer;
    dumphexProg(prog, writer, 0, 1024);
    dumphexCfg(prog, writer, true, true);
    dumphexData(prog, writer, 0);
    RunStats stats = seen_by(*board);
    bench_board::closed(close_connection(prog));
    return stats;
}

void BM_ReadWholeChip(benchmark::State& state) { on_a_programmed_chip(state, read_all); }

// A part as the bench runs it: its board file name, the simulated part (whose
// cycle times make the floor) and the -T name the host takes.
struct BenchPart {
    const char* chip;
    sim::PicVariant variant;
};

void prepare_part(const support::ScratchDir& dir, const BenchPart& part, const std::string& board_lines = "")
{
    const sim::PicVariantInfo& v = sim::pic_variant_info(part.variant);
    dir.write("lp_cfg", bench_board::lp_cfg + board_lines);
    dir.write("board", std::string("chip = ") + part.chip + "\nimage = chip.img\n");
    dir.write("image.hex", bench_board::full_image(static_cast<unsigned>(v.program_words),
                                                   static_cast<unsigned>(v.data_bytes)));
}

void report_against_floor(benchmark::State& state, const RunStats& s, double floor)
{
    report(state, s);
    state.counters["floor_s"] = floor;
    state.counters["ratio"] = floor > 0 ? s.board_s / floor : 0;
}

// The part's whole image into an erased chip, the part named as -T names it.
void BM_PartProgrammed(benchmark::State& state, BenchPart part)
{
    support::ScratchDir dir;
    prepare_part(dir, part);
    RunStats stats;
    for (auto _ : state) {
        state.PauseTiming();
        std::remove(dir.file("chip.img").c_str());
        state.ResumeTiming();
        stats = run_once(dir, part.chip);
    }
    report_against_floor(state, stats, bench_floors::floor_s(sim::pic_variant_info(part.variant)));
}

// cobrin -e of the part's whole image, on a board with charge_ms = 50 (a
// bleeder resistor): the default 2 s charge would hide the cycles.
void BM_PartErasedFirst(benchmark::State& state, BenchPart part)
{
    support::ScratchDir dir;
    prepare_part(dir, part, "charge_ms = 50\n");
    RunStats stats;
    for (auto _ : state)
        stats = run_once(dir, part.chip, true);
    report_against_floor(state, stats, bench_floors::erase_first_floor_s(sim::pic_variant_info(part.variant)));
    const double row = bench_floors::erase_first_row_floor_s(part.chip);
    state.counters["row_floor_s"] = row;
    state.counters["row_ratio"] = stats.board_s / row;
}

RunStats read_part(const support::ScratchDir& dir, const BenchPart& part)
{
    const sim::PicVariantInfo& v = sim::pic_variant_info(part.variant);
    Programmer prog;
    bench_board::configure(dir, prog.wiring, prog.lines);
    prog.chiptype = static_cast<std::int16_t>(chip_row_named(part.chip).value());
    bench_board::Quiet quiet;
    bench_board::opened(progSetup(prog));
    sim::Board* board = sim::active_board(prog.lines.backend());
    board->record_lines();
    board->record_wire();
    DumpWriter writer;
    dumphexProg(prog, writer, 0, static_cast<std::uint16_t>(v.program_words));
    dumphexCfg(prog, writer, true, true);
    dumphexData(prog, writer, 0);
    RunStats stats = seen_by(*board);
    bench_board::closed(close_connection(prog));
    return stats;
}

// The part read whole, as lorrix -a reads it: no cycle, so no floor but the wire's.
void BM_PartRead(benchmark::State& state, BenchPart part)
{
    support::ScratchDir dir;
    prepare_part(dir, part);
    run_once(dir, part.chip);
    RunStats stats;
    for (auto _ : state)
        stats = read_part(dir, part);
    report(state, stats);
}

using sim::PicVariant;
#define PART_BENCH(name, variant)                                                                      \
    BENCHMARK_CAPTURE(BM_PartProgrammed, name, BenchPart{#name, variant})->Unit(benchmark::kMillisecond) \
        ->Iterations(2);                                                                                \
    BENCHMARK_CAPTURE(BM_PartRead, name, BenchPart{#name, variant})->Unit(benchmark::kMillisecond)        \
        ->Iterations(2);                                                                                \
    BENCHMARK_CAPTURE(BM_PartErasedFirst, name, BenchPart{#name, variant})->Unit(benchmark::kMillisecond) \
        ->Iterations(2)

PART_BENCH(16f83, PicVariant::pic16f83);
PART_BENCH(16f84, PicVariant::pic16f84);
PART_BENCH(16f84a, PicVariant::pic16f84a);
PART_BENCH(16f627, PicVariant::pic16f627);
PART_BENCH(16f628, PicVariant::pic16f628);
PART_BENCH(16f627a, PicVariant::pic16f627a);
PART_BENCH(16f628a, PicVariant::pic16f628a);
PART_BENCH(16f648a, PicVariant::pic16f648a);
PART_BENCH(12f629, PicVariant::pic12f629);
PART_BENCH(12f675, PicVariant::pic12f675);
PART_BENCH(16f630, PicVariant::pic16f630);
PART_BENCH(16f676, PicVariant::pic16f676);
PART_BENCH(16f877a, PicVariant::pic16f877a);
PART_BENCH(16f88, PicVariant::pic16f88);
PART_BENCH(16f819, PicVariant::pic16f819);
PART_BENCH(16f887, PicVariant::pic16f887);
PART_BENCH(16f877, PicVariant::pic16f877);

BENCHMARK(BM_FullImageIntoErasedChip)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SameImageAgain)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ReadWholeChip)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
