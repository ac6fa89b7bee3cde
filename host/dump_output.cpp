#include "host/dump_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "host/fail.h"

namespace host {

namespace {

[[noreturn]] void cannot_write(int err)
{
    fail(2, std::string("cannot write the dump: ") + (err ? std::strerror(err) : "write error"));
}

}  // namespace

void dump_written()
{
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        cannot_write(errno);
}

void dump_closed()
{
    dump_written();
    // Some file systems report a failed write only when the file is closed.
    if (::close(STDOUT_FILENO) != 0 && errno != EBADF)
        cannot_write(errno);
}

}  // namespace host
