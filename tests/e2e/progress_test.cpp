// The progress line, as a person sees it on a terminal: drawn while the work goes
// on, cleared before the final lines, which stay as they are without a terminal.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "support/hex_record.h"
#include "support/parallel_board.h"
#include "support/run_program.h"
#include "support/scratch_dir.h"

namespace {

using support::hex_record;
using support::RunResult;
using support::ScratchDir;

std::string whole_program_memory()
{
    std::string hex;
    for (unsigned a = 0; a < 1024; a += 8)
        hex += hex_record(8, a, 0, "0001000200030004000500060007000B");
    return hex + ":00000001FF\n";
}

// What the terminal shows once every drawing of the line is taken out.
std::string without_the_line(const std::string& shown)
{
    return std::regex_replace(shown, std::regex("\r[^\r\n]*\x1b\\[K"), "");
}

int drawings(const std::string& shown, const std::string& what)
{
    int n = 0;
    for (std::size_t at = 0; (at = shown.find("\r" + what + ": ", at)) != std::string::npos; ++at)
        ++n;
    return n;
}

struct Case {
    const char* name;
    const char* exe;
    const char* program;
    std::string chip;
    std::vector<std::string> args;
    const char* what;
    const char* last_drawing;  // the line when all is done
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class Progress : public testing::TestWithParam<Case> {};

TEST_P(Progress, DrawnOnATerminalAndNowhereElse)
{
    const Case& c = GetParam();
    auto run = [&](bool terminal, std::vector<std::string> extra) {
        ScratchDir dir;
        dir.write("lp_cfg", support::parallel_lp_cfg);
        dir.write("board", "chip = " + c.chip + "\n");  // erased at every run
        dir.write("f.hex", whole_program_memory());
        std::vector<std::string> args = extra;
        args.insert(args.end(), c.args.begin(), c.args.end());
        support::RunRequest request{c.exe, c.program, args, dir.path(), ""};
        request.err_on_terminal = terminal;
        return support::run_program(request);
    };
    RunResult plain = run(false, {});
    RunResult shown = run(true, {});
    EXPECT_EQ(shown.status, plain.status);
    EXPECT_EQ(shown.out, plain.out);
    EXPECT_EQ(without_the_line(shown.err), plain.err) << "the final lines stay as they are";
    EXPECT_GE(drawings(shown.err, c.what), 10) << "at least at every tenth:\n" << shown.err;
    EXPECT_NE(shown.err.find(std::string("\r") + c.what + ": " + c.last_drawing), std::string::npos) << shown.err;
    EXPECT_EQ(plain.err.find('\r'), std::string::npos);

    RunResult traced = run(true, {"-v"});  // the traces are the progress then
    EXPECT_EQ(drawings(traced.err, c.what), 0);
}

const Case cases[] = {
    {"cobrin_programs_a_pic", COBRIN_EXE, "cobrin", "16f84", {"-y", "f.hex"}, "programming", "1024/1024 cells, 100%"},
    {"cobrin_fills_a_24c16", COBRIN_EXE, "cobrin", "24c16", {"-Z", "0x55"}, "filling", "2048/2048 bytes, 100%"},
    {"lorrix_reads_a_pic", LORRIX_EXE, "lorrix", "16f84", {"-a"}, "reading", "1088/1088 cells, 100%"},
    {"lorrix_reads_a_24c16", LORRIX_EXE, "lorrix", "24c16", {"-d"}, "reading", "2048/2048 bytes, 100%"},
};

INSTANTIATE_TEST_SUITE_P(Runs, Progress, testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
