// loopcal run as a user runs it.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/scratch_dir.h"

namespace {

using support::RunResult;
using support::ScratchDir;

RunResult loopcal(std::vector<std::string> args)
{
    ScratchDir dir;
    return support::run_program({LOOPCAL_EXE, "loopcal", std::move(args), dir.path(), ""});
}

const std::string cpu_line = " Detected cpu>=80486\n";

TEST(Loopcal, WithoutOptionsOnlyTheProcessor)
{
    RunResult r = loopcal({});
    EXPECT_EQ(r.out, cpu_line);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
}

TEST(Loopcal, UnknownOptionIsReportedAndSkipped)
{
    RunResult r = loopcal({"-q", "-l"});
    EXPECT_EQ(r.out, cpu_line + " [error, unknown option: ? ]  [error, unknown option: ? ] ");
    EXPECT_EQ(r.status, 0);
}

TEST(Loopcal, FinalTestWithAGivenCountTracesEveryCall)
{
    RunResult r = loopcal({"-v", "-v", "-l", "1"});
    const std::string call = " {sleep 1000000ns 10} ";
    std::string rest = r.out;
    int calls = 0;
    for (std::size_t at; (at = rest.find(call)) != std::string::npos; ++calls)
        rest.erase(at, call.size());
    EXPECT_EQ(calls, 1000);
    std::regex want(cpu_line +
                    " \\[ l 1\\] \n"
                    " loopcnt=1\n"
                    " Mesured 0 seconds, so final test should be approx. 10 seconds...\n"
                    "  ::   rtc clock: \\d+ -> \\d+= (\\d+)  \\(loopcnt old=10 new=\\d+\\)\n"
                    " Measured (\\d+) seconds with loopcnt=1\n"
                    " Add \"loop = 1\" in lp_cfg before running cobrin/lorrix\n");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(rest, m, want)) << rest;
    EXPECT_EQ(m[1], m[2]);
    EXPECT_EQ(r.status, 0);
}

TEST(Loopcal, UnreadableCountMeansOne)
{
    RunResult r = loopcal({"-l", "x"});
    std::regex want(cpu_line +
                    " Mesured 0 seconds, so final test should be approx. 10 seconds...\n"
                    " Measured \\d+ seconds with loopcnt=1\n"
                    " Add \"loop = 1\" in lp_cfg before running cobrin/lorrix\n");
    EXPECT_TRUE(std::regex_match(r.out, want)) << r.out;
}

// The wait test times usleep as the device programs use it: with no loop at all
// (loop count 0) the 500 waits of 10 ms still last their nominal 5 seconds.
TEST(Loopcal, WaitTestMeasuresAtLeastTheNominalTime)
{
    RunResult r = loopcal({"-u"});
    std::regex want(cpu_line + " Measured (\\d+) seconds with 500 x \\( 10000 usec\\)\n");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(r.out, m, want)) << r.out;
    EXPECT_GE(std::stoi(m[1]), 5);
}

}  // namespace
