// The board time of whole chips, the programs run as a user runs them on the
// simulated board: every part's whole image programmed by cobrin with lp_cfg's
// defaults, with -e, and both again on a board with a bleeder resistor whose
// MCLR line pulls to ground (charge_ms = 50, reset = mclr); the part's floors
// (the chip's own cycles, and the same sum with the waits of the host's row) and
// the ratios of the -e run on that board. Then the 16F84 as a user without -T
// runs it, lorrix -a, and the 24Cxx. Board time is the end of the board's trace.
//
//   build/bench/part_table [PART ...]      (default: every part)
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_board.h"
#include "bench/part_floors.h"
#include "support/hex_record.h"
#include "support/run_program.h"
#include "support/scratch_dir.h"

namespace {

const std::string mclr_board = "charge_ms = 50\nreset = mclr\n";

// The time of the trace's last change, in seconds; a negative number for a run
// that left no trace.
double trace_end_s(const std::string& path)
{
    std::ifstream vcd(path);
    std::string line, last;
    while (std::getline(vcd, line))
        if (!line.empty() && line[0] == '#')
            last = line;
    return last.empty() ? -1 : std::stod(last.substr(1)) / 1e9;
}

struct Run {
    std::string program;  // "cobrin" or "lorrix"
    std::vector<std::string> args;
    std::string lp_cfg_extra;
};

// One run in a folder of its own: the board holds `chip`, erased, or the image
// `before` left when given.
double board_time(const std::string& chip, const std::string& image_hex, const Run& run, const Run* before = nullptr)
{
    support::ScratchDir dir;
    dir.write("lp_cfg", bench_board::lp_cfg + run.lp_cfg_extra);
    dir.write("image.hex", image_hex);
    const auto go = [&](const Run& r, bool traced) {
        dir.write("board", "chip = " + chip + "\nimage = chip.img\n" + (traced ? "trace = lines.vcd\n" : ""));
        const std::string exe = r.program == "cobrin" ? COBRIN_EXE : LORRIX_EXE;
        support::RunResult result = support::run_program({exe, r.program, r.args, dir.path(), ""});
        if (result.status != 0)
            std::fprintf(stderr, "%s on a %s ended with status %d:\n%s\n", r.program.c_str(), chip.c_str(),
                         result.status, result.err.c_str());
        return result.status == 0;
    };
    if (before && !go(*before, false))
        return -1;
    return go(run, true) ? trace_end_s(dir.file("lines.vcd")) : -1;
}

std::string eeprom_image(unsigned bytes)
{
    std::string hex;
    for (unsigned at = 0; at < bytes; at += 16) {
        std::string data;
        char byte[4];
        for (unsigned i = 0; i < 16; ++i) {
            std::snprintf(byte, sizeof byte, "%02X", (at + i) * 13 & 0xFF);
            data += byte;
        }
        hex += support::hex_record(16, at, 0, data);
    }
    return hex + ":00000001FF\n";
}

void part_row(const sim::PicVariantInfo& v)
{
    const std::string name = v.name;
    const std::string image = bench_board::full_image(static_cast<unsigned>(v.program_words),
                                                      static_cast<unsigned>(v.data_bytes));
    const std::vector<std::string> plain = {"-T", name, "-y", "image.hex"};
    const std::vector<std::string> erasing = {"-T", name, "-e", "-y", "image.hex"};
    const double defaults = board_time(name, image, {"cobrin", plain, ""});
    const double defaults_e = board_time(name, image, {"cobrin", erasing, ""});
    const double mclr = board_time(name, image, {"cobrin", plain, mclr_board});
    const double mclr_e = board_time(name, image, {"cobrin", erasing, mclr_board});
    const double chip_floor = bench_floors::erase_first_floor_s(v);
    const double row_floor = bench_floors::erase_first_row_floor_s(name);
    std::printf("%-9s %8.2f %8.2f %8.2f %8.2f %8.2f %8.2f %7.2f %7.2f\n", name.c_str(), defaults, defaults_e, mclr,
                mclr_e, chip_floor, row_floor, mclr_e / chip_floor, mclr_e / row_floor);
}

void special_rows()
{
    const std::string image = bench_board::full_image();
    const Run program = {"cobrin", {"-y", "image.hex"}, ""};
    std::printf("\n%-44s %10s %10s\n", "run (a 16F84 in the socket)", "defaults", "mclr+50ms");
    const auto row = [&](const char* what, const std::string& chip, const std::string& hex, Run run,
                         const Run* before) {
        const double d = board_time(chip, hex, run, before);
        run.lp_cfg_extra = mclr_board;
        Run first = before ? *before : Run{};
        first.lp_cfg_extra = mclr_board;
        const double m = board_time(chip, hex, run, before ? &first : nullptr);
        std::printf("%-44s %10.2f %10.2f\n", what, d, m);
    };
    row("cobrin -y, the full image, detected", "16f84", image, program, nullptr);
    row("cobrin -T 1684 -y, the full image", "16f84", image, {"cobrin", {"-T", "1684", "-y", "image.hex"}, ""},
        nullptr);
    row("lorrix -a, detected", "16f84", image, {"lorrix", {"-a"}, ""}, &program);
    row("lorrix -T 1684 -a", "16f84", image, {"lorrix", {"-T", "1684", "-a"}, ""}, &program);
    row("cobrin -x, 2 KB into a 24C16", "24c16", eeprom_image(2048), {"cobrin", {"-x", "image.hex"}, ""}, nullptr);
    row("lorrix -d, a 24C16", "24c16", eeprom_image(2048), {"lorrix", {"-d"}, ""}, nullptr);
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> asked(argv + 1, argv + argc);
    std::printf("board time in seconds of a whole image (cobrin -T PART -y); mclr: charge_ms = 50, reset = mclr;\n"
                "floors of cobrin -e: the chip's cycles, the host row's waits; ratios of mclr -e to each\n\n");
    std::printf("%-9s %8s %8s %8s %8s %8s %8s %7s %7s\n", "part", "default", "-e", "mclr", "mclr -e", "chip fl",
                "row fl", "/chip", "/row");
    for (const sim::PicVariantInfo& v : sim::pic_variants) {
        bool wanted = asked.empty();
        for (const std::string& a : asked)
            wanted = wanted || a == v.name;
        if (wanted)
            part_row(v);
    }
    if (asked.empty())
        special_rows();
    return 0;
}
