// The real kernel's file reads, on a scratch folder laid out like /proc.
#include "host/device_calls.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/scratch_dir.h"

namespace {

TEST(SystemCalls, ReadsSmallFilesAndListsFolders)
{
    testing_support::ScratchDir dir;
    dir.write("parport/parport0/base-addr", "888\t1912\n");
    dir.write("parport/default/spintime", "500\n");
    host::DeviceCalls& calls = host::system_calls();

    EXPECT_EQ(calls.read_text(dir.file("parport/parport0/base-addr")), "888\t1912\n");
    EXPECT_EQ(calls.read_text(dir.file("parport/parport9/base-addr")), std::nullopt);
    EXPECT_EQ(calls.read_text(dir.file("parport")), std::nullopt) << "a folder is no text";

    std::vector<std::string> names = calls.list_folder(dir.file("parport"));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"default", "parport0"}));
    EXPECT_TRUE(calls.list_folder(dir.file("nowhere")).empty());
}

}  // namespace
