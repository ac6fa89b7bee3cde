#include "fuzz/sim_board.h"

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include "device/connection.h"
#include "device/programmer.h"
#include "eeprom/eeprom24.h"
#include "fuzz/support.h"
#include "host/backend.h"
#include "sim/open_board.h"
#include "support/board_setup.h"
#include "support/parallel_board.h"

namespace fuzz {

namespace {

// examples/lp_cfg, with no busy loop: the board's clock is virtual anyway.
const std::string lp_cfg_text = support::parallel_lp_cfg + "loop = 0\n";

// Every process-wide setting as a program starts with it, then the lp_cfg read.
void configure(Programmer& prog)
{
    write_file("lp_cfg", lp_cfg_text);
    FUZZ_REQUIRE(support::read_lp_cfg(scratch(), prog.wiring, prog.lines) == 0, "cannot read %s/lp_cfg",
                 scratch().c_str());
}

// The opening returns its failures, and the probe ends no run.
void open_connection(Programmer& prog)
{
    host::Status up = progSetup(prog);
    FUZZ_REQUIRE(up.has_value(), "the simulated board did not open (status %d): %s", up.error().status,
                 up.error().message.c_str());
}

std::span<std::uint8_t> map_image(const std::string& name, std::size_t size)
{
    std::string path = scratch() + "/" + name;
    int fd = ::open(path.c_str(), O_RDWR);
    void* map = fd < 0 ? MAP_FAILED : mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (fd >= 0)
        ::close(fd);
    FUZZ_REQUIRE(map != MAP_FAILED, "cannot map the chip image %s", path.c_str());
    return {static_cast<std::uint8_t*>(map), size};
}

}  // namespace

SimBoard::SimBoard(const std::string& chip, std::size_t image_size)
{
    init();
    bool behind = chip == "passthrough";
    std::string board = "chip = " + chip + "\n";
    if (image_size)
        board += "image = chip.img\n";
    if (behind)
        board += "eeprom_image = behind.img\n";
    write_file("board", board);
    std::remove((scratch() + "/chip.img").c_str());
    std::remove((scratch() + "/behind.img").c_str());
    configure(prog_);
    open_connection(prog_);  // makes the image files
    if (image_size)
        images_.push_back(map_image("chip.img", image_size));
    if (behind)
        images_.push_back(map_image("behind.img", c24c16_size));
}

SimBoard::~SimBoard()
{
    if (prog_.lines.installed())
        FUZZ_REQUIRE(close_connection(prog_).has_value(), "the simulated board did not close");
    for (std::span<std::uint8_t> image : images_)
        munmap(image.data(), image.size());
}

void SimBoard::begin_input(std::span<const std::uint8_t> start)
{
    prog_.failure = {};
    if (!prog_.lines.installed())
        open_connection(prog_);
    lines_down(prog_, false);
    for (std::span<std::uint8_t> image : images_)
        std::fill(image.begin(), image.end(), 0xFF);
    if (!images_.empty())
        std::copy_n(start.begin(), std::min(start.size(), images_[0].size()), images_[0].begin());
    sim::active_board(prog_.lines.backend())->clear_wire_log();
    prog_.read_w = prog_.prog_w = prog_.errors = prog_.verify = 0;
    prog_.pic = {};
    prog_.verbose() = 0;  // the last input may have raised it (jig's "ver"), and traces print
    power_and_reset(prog_);
}

void check_no_wire_error(const Programmer& prog, const char* what)
{
    FUZZ_REQUIRE(!prog.failed(), "%s stopped on a wire error (status %d)", what, prog.failure.error().status);
}

std::vector<std::uint8_t> patterned_pic_image()
{
    std::vector<std::uint8_t> image;
    auto word = [&image](unsigned w) {
        image.push_back(static_cast<std::uint8_t>(w & 0xFF));
        image.push_back(static_cast<std::uint8_t>(w >> 8 & 0x3F));
    };
    for (unsigned i = 0; i < pic16f84_words; ++i)
        word(i * 0x9E5 + 0x123);
    for (unsigned k = 0; k < 7; ++k)
        word(0x1230 + k);
    word(0x3FF5);  // the configuration word: code protection off
    for (unsigned j = 0; j < 64; ++j)
        image.push_back(static_cast<std::uint8_t>(j * 37 + 11));
    return image;
}

std::vector<std::uint8_t> patterned_eeprom_image(std::size_t size)
{
    std::vector<std::uint8_t> image(size);
    for (std::size_t i = 0; i < size; ++i)
        image[i] = static_cast<std::uint8_t>(i * 7 + (i >> 8) + 3);
    return image;
}

}  // namespace fuzz
