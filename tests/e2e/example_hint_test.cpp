// With no lp_cfg anywhere, a program installed under any prefix names the example
// installed beside it (PREFIX/share/doc/pickwire/lp_cfg), not the one of the
// prefix the build was set up for; a program with no example beside it names
// that one.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/scratch_dir.h"

namespace {

using support::RunResult;
using support::ScratchDir;

struct Layout {
    const char* name;
    const char* exe;
    bool example_installed;  // PREFIX/share/doc/pickwire/lp_cfg is there
};

void PrintTo(const Layout& c, std::ostream* os) { *os << c.name; }

class ExampleHint : public testing::TestWithParam<Layout> {};

TEST_P(ExampleHint, NamesTheExampleOfTheProgramsOwnPrefix)
{
    const Layout& c = GetParam();
    ScratchDir dir;
    std::string program = std::filesystem::path(c.exe).filename();
    std::filesystem::create_directories(dir.file("prefix/bin"));
    std::filesystem::copy_file(c.exe, dir.file("prefix/bin/" + program));
    std::string example = dir.file("prefix/share/doc/pickwire/lp_cfg");
    if (c.example_installed)
        dir.write("prefix/share/doc/pickwire/lp_cfg", "port = sim:board\n");
    dir.write("work/notes", "");
    dir.write("home/notes", "");

    // Started from PATH, as an installed program is, with an option that needs the
    // board; jig opens it with none.
    std::vector<std::string> args;
    if (program != "jig")
        args = {"-z"};
    support::RunRequest request{dir.file("prefix/bin/" + program), program, args, dir.file("work"), ""};
    request.env = {"HOME=" + dir.file("home"), "XDG_CONFIG_HOME="};
    RunResult r = support::run_program(request);

    std::string named = c.example_installed ? example : std::string(INSTALL_DOC_DIR) + "/lp_cfg";
    std::string hint = "; an example to start from is " + named + "\n";
    ASSERT_GE(r.err.size(), hint.size()) << r.err;
    EXPECT_EQ(r.err.substr(r.err.size() - hint.size()), hint) << r.err;
    EXPECT_NE(r.err.find("looked for it in ./lp_cfg, " + dir.file("prefix/bin/lp_cfg") + ", "), std::string::npos)
        << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.status, 1);
}

const Layout layouts[] = {
    {"cobrin_with_its_example", COBRIN_EXE, true},
    {"cobrin_without_an_example_beside_it", COBRIN_EXE, false},
    {"jig_with_its_example", JIG_EXE, true},
};

INSTANTIATE_TEST_SUITE_P(Installed, ExampleHint, testing::ValuesIn(layouts),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
