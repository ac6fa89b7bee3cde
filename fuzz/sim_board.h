// The simulated board of a fuzz target, opened once per process as a program
// opens it: an lp_cfg like examples/'s, and a board file naming the chip and its
// image files. The images are mapped here too, so that each input starts from a
// known chip and its effect can be compared cell by cell.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "device/programmer.h"
#include "fuzz/support.h"
#include "host/result.h"

namespace fuzz {

class SimBoard {
public:
    // `chip` as a board file names it ("16f84", "24c16", "passthrough", "mm2");
    // `image_size` 0: a chip without memory. A passthrough PIC also gets an image
    // of the 24C16 behind it.
    SimBoard(const std::string& chip, std::size_t image_size);
    ~SimBoard();
    SimBoard(const SimBoard&) = delete;
    SimBoard& operator=(const SimBoard&) = delete;

    // Before each input: the target powered down, the image set to `start` (the
    // rest, and the 24C16 behind a passthrough PIC, erased), the chip powered and
    // reset into programming mode, the counters and the PIC session at 0. A connection that the last
    // input closed (a wire error) is opened again, and its failure forgotten.
    void begin_input(std::span<const std::uint8_t> start);

    // The chip's memory as the board holds it.
    std::span<std::uint8_t> image() { return images_.empty() ? std::span<std::uint8_t>{} : images_[0]; }
    std::vector<std::uint8_t> image_copy() { return {image().begin(), image().end()}; }

    // The run on this board: its chip row, counters and PIC session.
    Programmer& programmer() { return prog_; }

private:
    Programmer prog_;
    std::vector<std::span<std::uint8_t>> images_;  // the chip's, then the one behind it
};

// A finding when a wire error stopped `what`: the simulated board echoes every
// frame it is sent.
void check_no_wire_error(const Programmer& prog, const char* what);

// A 16F84's image (program words, eight configuration words, data bytes) in which
// every cell holds a value of its own and the chip is not code-protected, so that
// a write to a cell nobody named shows.
std::vector<std::uint8_t> patterned_pic_image();
// A 24Cxx's array of `size` bytes, every byte a value of its own.
std::vector<std::uint8_t> patterned_eeprom_image(std::size_t size);

// One loader run over a file on the board: the image before and after, and the
// loader's count of cells or pages that failed. An input the loader refused is
// `refused`, and has been checked already: status 2, nothing changed.
struct LoaderRun {
    std::vector<std::uint8_t> before, after;
    int failed = 0;
    bool refused = false;
};

// The loaders return their refusals, and a wire error stops the driver
// (Programmer::failure): on this board that is a finding.
template <typename Load>
LoaderRun run_loader(SimBoard& board, std::string_view file, const char* loader, Load load)
{
    LoaderRun run;
    run.before = board.image_copy();
    std::FILE* f = reading(file);
    host::Result<int> failed = load(f);
    std::fclose(f);
    check_no_wire_error(board.programmer(), loader);
    run.after = board.image_copy();
    if (failed) {
        run.failed = *failed;
        return run;
    }
    int status = failed.error().status;
    FUZZ_REQUIRE(status == 2, "%s refused the input with status %d", loader, status);
    check_unchanged(run.before, run.after, status);
    run.refused = true;
    return run;
}

constexpr std::size_t pic16f84_words = 1024;
constexpr std::size_t pic16f84_image_size = 2 * (pic16f84_words + 8) + 64;
constexpr std::size_t c24c16_size = 2048;

}  // namespace fuzz
