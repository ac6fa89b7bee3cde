#include "sim/image_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/fail.h"

namespace sim {

namespace {

[[noreturn]] void cannot(const std::string& path, const std::string& why)
{
    host::fail(1, "cannot use the chip image " + path + ": " + why);
}

}  // namespace

ImageFile::ImageFile(const std::string& path, std::size_t size, const Eraser& erase) : size_(size)
{
    if (path.empty()) {
        memory_.resize(size);
        data_ = memory_.data();
        erase(bytes());
        return;
    }
    int fd = open(path.c_str(), O_RDWR | O_CREAT, 0644);
    if (fd < 0)
        cannot(path, std::strerror(errno));
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        int stat_errno = errno;
        close(fd);
        cannot(path, std::strerror(stat_errno));
    }
    bool fresh = st.st_size == 0;
    fresh_ = fresh;
    if (!fresh && static_cast<std::size_t>(st.st_size) != size)
        cannot(path, "it holds " + std::to_string(st.st_size) + " bytes, but this chip's image has " +
                         std::to_string(size) + " (an image of another chip?); remove it or name another image");
    if (fresh && ftruncate(fd, static_cast<off_t>(size)) != 0)
        cannot(path, std::strerror(errno));
    void* map = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    int map_errno = errno;
    close(fd);
    if (map == MAP_FAILED)
        cannot(path, std::strerror(map_errno));
    data_ = static_cast<std::uint8_t*>(map);
    mapped_ = true;
    if (fresh)
        erase(bytes());
}

ImageFile::~ImageFile()
{
    if (mapped_)
        munmap(data_, size_);
}

}  // namespace sim
