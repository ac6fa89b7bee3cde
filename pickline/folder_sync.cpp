/*
 * Finds the folder part of a path, opens it read-only as a directory and fsyncs that descriptor.
 */
#include "pickline/folder_sync.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

host::Status sync_folder_of(const std::string& path)
{
    std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    bool synced = fd >= 0 && ::fsync(fd) == 0;
    // Kept here because close may overwrite errno before the message is built.
    int err = errno;
    if (fd >= 0)
        ::close(fd);
    if (!synced)
        return host::Failure{1, "cannot sync the folder " + folder + ": " + std::strerror(err)};
    return {};
}
