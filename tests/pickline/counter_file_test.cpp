#include "pickline/counter_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "support/scratch_dir.h"

namespace {

using support::ScratchDir;
using ::testing::HasSubstr;

TEST(CounterFile, TakesStartThenStepsAndKeepsTheNextInTheFile)
{
    ScratchDir dir;
    const std::string path = dir.file("line.count");
    for (std::uint64_t want : {1000u, 1005u, 1010u}) {
        host::Result<std::uint64_t> got = take_next(path, 1000, 5);
        ASSERT_TRUE(got) << got.error().message;
        EXPECT_EQ(*got, want);
    }
    EXPECT_EQ(dir.read("line.count"), "1015\n");
    // The start counts only while there is no file.
    EXPECT_EQ(*take_next(path, 1, 5), 1015u);
}

// A run killed after writing the .tmp but before the rename: the counter keeps
// its old value, and the stale .tmp is written over.
TEST(CounterFile, AStaleTmpIsIgnoredAndOverwritten)
{
    ScratchDir dir;
    dir.write("line.count", "42\n");
    dir.write("line.count.tmp", "999999 and some rubbish\n");
    EXPECT_EQ(*take_next(dir.file("line.count"), 1, 1), 42u);
    EXPECT_EQ(dir.read("line.count"), "43\n");
    EXPECT_EQ(dir.read("line.count.tmp"), "");
}

TEST(CounterFile, AFileThatIsNotANumberIsRefusedAndLeftAsItWas)
{
    for (const char* text : {"", "12x\n", "-3\n", "0x10\n", "1 2\n", "99999999999999999999\n"}) {
        ScratchDir dir;
        dir.write("line.count", text);
        host::Result<std::uint64_t> got = take_next(dir.file("line.count"), 1, 1);
        ASSERT_FALSE(got) << text;
        EXPECT_EQ(got.error().status, 2);
        EXPECT_THAT(got.error().message, HasSubstr("delete it to start from serial_start"));
        EXPECT_EQ(dir.read("line.count"), text);
    }
}

TEST(CounterFile, AFolderThatCannotBeWrittenIsRefused)
{
    host::Result<std::uint64_t> got = take_next("/proc/no-such-folder/line.count", 1, 1);
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().status, 1);
    EXPECT_THAT(got.error().message, HasSubstr("line.count.lock"));
}

// Processes taking from one counter at once each take numbers no other takes.
TEST(CounterFile, TwoProcessesNeverTakeTheSameNumber)
{
    ScratchDir dir;
    const std::string path = dir.file("line.count");
    const std::string taken = dir.file("taken");
    constexpr int takes = 50;
    std::vector<pid_t> children;
    for (int child = 0; child < 2; ++child) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            std::FILE* out = std::fopen((taken + std::to_string(child)).c_str(), "w");
            for (int i = 0; i < takes; ++i) {
                host::Result<std::uint64_t> got = take_next(path, 1, 1);
                if (!got)
                    _exit(1);
                std::fprintf(out, "%llu\n", static_cast<unsigned long long>(*got));
            }
            std::fclose(out);
            _exit(0);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    std::set<unsigned long long> numbers;
    for (int child = 0; child < 2; ++child) {
        std::FILE* in = std::fopen((taken + std::to_string(child)).c_str(), "r");
        ASSERT_NE(in, nullptr);
        for (unsigned long long n; std::fscanf(in, "%llu", &n) == 1;)
            numbers.insert(n);
        std::fclose(in);
    }
    EXPECT_EQ(numbers.size(), 2u * takes);
    EXPECT_EQ(*numbers.rbegin(), 2u * takes);
}

}  // namespace
