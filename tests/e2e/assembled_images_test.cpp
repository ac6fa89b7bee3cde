// Images that an assembler produced (gpasm, from tests/data), programmed as a user
// would, and the chip then holding exactly the assembled program.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "support/parallel_board.h"
#include "support/pic_image.h"
#include "support/run_program.h"
#include "support/scratch_dir.h"

namespace {

using support::PicImageFile;
using support::RunResult;
using support::ScratchDir;

using Cells = std::map<unsigned, unsigned>;  // address -> value; every other cell erased

const std::string& lp_cfg = support::parallel_lp_cfg;

Cells blink()
{
    return {{0, 0x1683}, {1, 0x0186}, {2, 0x1283},      {3, 0x0A86},    {4, 0x2803},    {0x2000, 1},   {0x2001, 2},
            {0x2002, 3}, {0x2003, 4}, {0x2007, 0x3FF1}, {0x2100, 0x12}, {0x2101, 0x34}, {0x2102, 'A'}, {0x2103, 'B'}};
}

Cells table()
{
    Cells c = {{0, 0x28A5},    {0x80, 0x0782}, {0xA5, 0x3007},  {0xA6, 0x2080},
               {0xA7, 0x0086}, {0xA8, 0x0063}, {0x2007, 0x3FFE}};
    const std::string text = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    for (unsigned i = 0; i < text.size(); ++i)
        c[0x81 + i] = 0x3400 | static_cast<unsigned char>(text[i]);
    return c;
}

unsigned erased_value(unsigned address) { return address >= 0x2100 ? 0xFF : 0x3FFF; }

void expect_image(const PicImageFile& image, const Cells& want)
{
    std::vector<unsigned> addresses;
    for (unsigned a = 0; a < 1024; ++a)
        addresses.push_back(a);
    for (unsigned a : {0x2000u, 0x2001u, 0x2002u, 0x2003u, 0x2007u})
        addresses.push_back(a);
    for (unsigned n = 0; n < 64; ++n)
        addresses.push_back(0x2100 + n);
    for (unsigned a : addresses) {
        auto it = want.find(a);
        EXPECT_EQ(image.at(a), it == want.end() ? erased_value(a) : it->second) << std::hex << "at 0x" << a;
    }
}

std::string data_file(const std::string& name)
{
    std::ifstream in(std::string(TEST_DATA_DIR) + "/" + name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Image {
    const char* file;
    const char* option;
    Cells (*cells)();
};

void PrintTo(const Image& i, std::ostream* os) { *os << i.file; }

class AssembledImages : public testing::TestWithParam<Image> {
protected:
    RunResult program(const std::string& content)
    {
        dir.write("image.hex", content);
        return support::run_program({COBRIN_EXE, "cobrin", {GetParam().option, "image.hex"}, dir.path(), ""});
    }
    void SetUp() override
    {
        dir.write("lp_cfg", lp_cfg);
        dir.write("board", "chip = 16f84\nimage = chip.img\n");
    }
    ScratchDir dir;
};

TEST_P(AssembledImages, ChipHoldsExactlyTheAssembledImage)
{
    const Image& img = GetParam();
    std::string hex = data_file(img.file);
    ASSERT_FALSE(hex.empty());
    RunResult first = program(hex);
    ASSERT_EQ(first.status, 0) << first.err;
    expect_image(PicImageFile(dir.file("chip.img")), img.cells());

    RunResult second = program(hex);
    EXPECT_EQ(second.status, 0);
    EXPECT_NE(second.err.find(", programmed 0\n"), std::string::npos) << second.err;
}

TEST_P(AssembledImages, BrokenFileProgramsNothing)
{
    std::string hex = data_file(GetParam().file);
    std::string truncated = hex.substr(0, hex.size() / 2);
    truncated = truncated.substr(0, truncated.rfind('\n') + 1) + hex.substr(truncated.rfind('\n') + 1, 7) + "\n";
    std::string corrupted = hex;
    corrupted[corrupted.find('\n') + 12] ^= 1;  // one data digit of the second line
    for (const std::string& bad : {truncated, corrupted}) {
        std::remove(dir.file("chip.img").c_str());
        RunResult r = program(bad);
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_NE(r.err.find("nothing was programmed"), std::string::npos) << r.err;
        EXPECT_TRUE(PicImageFile(dir.file("chip.img")).erased());
    }
}

const Image images[] = {
    {"blink_inhx32.hex", "-x", blink}, {"blink_inhx8m.hex", "-x", blink}, {"blink_inhx16.hex", "-y", blink},
    {"table_inhx32.hex", "-x", table}, {"table_inhx8m.hex", "-x", table}, {"table_inhx16.hex", "-y", table},
};

INSTANTIATE_TEST_SUITE_P(Gpasm, AssembledImages, testing::ValuesIn(images), [](const auto& info) {
    std::string name = info.param.file;
    return name.substr(0, name.find('.'));
});

}  // namespace
