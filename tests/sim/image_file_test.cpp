// The chip's image file on a disk with no room left: an image that is there
// keeps what it holds, whatever the disk, and never ends a run with SIGBUS.
#include "sim/image_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "sim/chip_factory.h"
#include "support/board_host.h"
#include "support/scratch_dir.h"

namespace {

using support::ScratchDir;

constexpr int cannot_mount = 77;

// A small tmpfs of this process's own at `dir` (only root may mount one).
void mount_small_disk(const std::string& dir)
{
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=64k") != 0)
        std::_Exit(cannot_mount);
}

// Writes until the disk refuses.
void fill(const std::string& path)
{
    int fd = open(path.c_str(), O_WRONLY | O_CREAT, 0644);
    char block[4096] = {};
    while (write(fd, block, sizeof block) > 0) {
    }
    close(fd);
}

std::string bytes_of(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    std::string bytes;
    for (int c; f && (c = std::fgetc(f)) != EOF;)
        bytes += static_cast<char>(c);
    if (f)
        std::fclose(f);
    return bytes;
}

// In a child: a 24C65's image that is all there, and one with a hole (as a
// copied or truncated file may have), both on a disk then filled up.
[[noreturn]] void images_on_a_full_disk(const std::string& disk)
{
    mount_small_disk(disk);
    const std::size_t size = sim::image_size(sim::ChipKind::c24c65);
    std::string whole(size, '\x5A');
    std::string holed(size, '\0');
    holed[0] = '\x11';
    {
        std::FILE* f = std::fopen((disk + "/whole.img").c_str(), "wb");
        std::fwrite(whole.data(), 1, whole.size(), f);
        std::fclose(f);
        int fd = open((disk + "/holed.img").c_str(), O_WRONLY | O_CREAT, 0644);
        (void)!write(fd, holed.data(), 1);
        (void)!ftruncate(fd, static_cast<off_t>(size));
        close(fd);
    }
    fill(disk + "/filler");
    auto erase = sim::image_eraser(sim::ChipKind::c24c65);
    {
        auto image = sim::ImageFile::open(disk + "/whole.img", size, erase);
        if (!image)
            std::_Exit(9);
        (*image)->bytes()[size - 1] = 0x42;  // all its blocks are there: a store needs no room
    }
    whole.back() = '\x42';
    if (bytes_of(disk + "/whole.img") != whole)
        std::_Exit(10);
    auto image = sim::ImageFile::open(disk + "/holed.img", size, erase);
    if (image)
        std::_Exit(11);  // mapped with a hole that a store would fault on
    if (image.error().status != 1)
        std::_Exit(12);
    std::fprintf(stderr, "%s\n", image.error().message.c_str());
    std::_Exit(bytes_of(disk + "/holed.img") == holed ? 0 : 13);
}

TEST(ImageFileOnAFullDisk, AnImageWithHolesIsRefusedAndKeptOneThatIsAllThereIsUsed)
{
    ScratchDir dir;
    dir.write("disk/.keep", "");
    std::string disk = dir.file("disk");
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int err = open(dir.file("err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(err, STDERR_FILENO);
        images_on_a_full_disk(disk);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status);
    if (WEXITSTATUS(status) == cannot_mount)
        GTEST_SKIP() << "no permission to mount a small tmpfs";
    EXPECT_EQ(WEXITSTATUS(status), 0) << dir.read("err");
    EXPECT_NE(
        dir.read("err").find("holed.img: No space left on device; make room on its disk or name an image elsewhere"),
        std::string::npos)
        << dir.read("err");
}

// An empty socket (and the mm2 target, which has no memory either) takes an
// image line and makes no file of it.
TEST(ImageFile, AChipWithNoMemoryIgnoresItsImageLine)
{
    for (const char* chip : {"none", "mm2"}) {
        support::BoardFixture f;
        auto board = f.open(std::string("chip = ") + chip + "\nimage = chip.img\n");
        EXPECT_EQ(f.dir.read("chip.img"), "") << chip;
        EXPECT_EQ(access(f.dir.file("chip.img").c_str(), F_OK), -1) << chip << ": an image was made";
    }
}

}  // namespace
