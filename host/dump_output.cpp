#include "host/dump_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "host/result.h"

namespace host {

namespace {

Failure cannot_write(int err)
{
    return {2, std::string("cannot write the dump: ") + (err ? std::strerror(err) : "write error")};
}

}  // namespace

Status dump_written()
{
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        return cannot_write(errno);
    return {};
}

Status dump_closed()
{
    if (Status written = dump_written(); !written)
        return written;
    // Some file systems report a failed write only when the file is closed.
    if (::close(STDOUT_FILENO) != 0 && errno != EBADF)
        return cannot_write(errno);
    return {};
}

}  // namespace host
