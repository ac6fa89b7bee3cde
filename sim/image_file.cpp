#include "sim/image_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "sim/whole_file.h"

namespace sim {

namespace {

host::Failure cannot(const std::string& path, const std::string& why)
{
    return {1, "cannot use the chip image " + path + ": " + why};
}

// The system's reason, and what to do when it is a lack of room.
std::string reason(int err)
{
    std::string why = std::strerror(err);
    if (err == ENOSPC || err == EDQUOT || err == EFBIG)
        why += "; make room on its disk or name an image elsewhere";
    return why;
}

host::Failure cannot_close(int fd, const std::string& path, int err)
{
    ::close(fd);
    return cannot(path, reason(err));
}

}  // namespace

host::Result<std::unique_ptr<ImageFile>> ImageFile::open(const std::string& path, std::size_t size, const Eraser& erase)
{
    std::unique_ptr<ImageFile> image(new ImageFile(size));
    if (host::Status mapped = image->map(path, erase); !mapped)
        return mapped.error();
    return image;
}

host::Status ImageFile::map(const std::string& path, const Eraser& erase)
{
    // An empty socket holds no memory: its image line names nothing to open.
    if (path.empty() || size_ == 0) {
        memory_.resize(size_);
        data_ = memory_.data();
        erase(bytes());
        return {};
    }
    int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0 && errno != ENOENT)
        return cannot(path, reason(errno));
    struct stat st {};
    if (fd >= 0 && fstat(fd, &st) != 0)
        return cannot_close(fd, path, errno);
    fresh_ = st.st_size == 0;
    host::Result<int> held =
        fresh_ ? place_erased(fd, path, erase) : claim_blocks(fd, path, static_cast<std::size_t>(st.st_size));
    if (!held)
        return held.error();
    void* map = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_SHARED, *held, 0);
    int map_errno = errno;
    ::close(*held);
    if (map == MAP_FAILED)
        return cannot(path, reason(map_errno));
    data_ = static_cast<std::uint8_t*>(map);
    mapped_ = true;
    return {};
}

// A new image (or an empty file in its place) appears whole and erased, or not
// at all: a run killed or a disk that fills never leaves one of zeros, which
// would read as a code-protected chip.
host::Result<int> ImageFile::place_erased(int fd, const std::string& path, const Eraser& erase)
{
    if (fd >= 0)
        ::close(fd);
    memory_.resize(size_);
    erase(memory_);
    int placed = place_whole_file(path, memory_);
    int err = errno;
    memory_ = {};
    if (placed < 0)
        return cannot(path, reason(err));
    return placed;
}

// Every block of an existing image is on the disk before it is mapped: a store
// into a hole of a sparse file on a full disk would end the run with SIGBUS.
// Allocating changes none of the bytes the image holds.
host::Result<int> ImageFile::claim_blocks(int fd, const std::string& path, std::size_t held)
{
    if (held != size_) {
        ::close(fd);
        return cannot(path, "it holds " + std::to_string(held) + " bytes, but this chip's image has " +
                                std::to_string(size_) +
                                " (an image of another chip?); remove it or name another image");
    }
    int err = posix_fallocate(fd, 0, static_cast<off_t>(size_));
    if (err != 0)
        return cannot_close(fd, path, err);
    return fd;
}

ImageFile::~ImageFile()
{
    if (mapped_)
        munmap(data_, size_);
}

}  // namespace sim
