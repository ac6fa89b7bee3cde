#include "support/captured_stream.h"

#include <unistd.h>

#include <stdexcept>

namespace support {

CapturedStream::CapturedStream(std::FILE* stream) : stream_(stream)
{
    std::fflush(stream_);
    file_ = std::tmpfile();
    saved_ = file_ ? dup(fileno(stream_)) : -1;
    if (saved_ < 0 || dup2(fileno(file_), fileno(stream_)) < 0)
        throw std::runtime_error("cannot capture a standard stream");
}

CapturedStream::~CapturedStream()
{
    restore();
    if (file_)
        std::fclose(file_);
}

void CapturedStream::restore()
{
    if (saved_ < 0)
        return;
    std::fflush(stream_);
    dup2(saved_, fileno(stream_));
    close(saved_);
    saved_ = -1;
}

std::string CapturedStream::text()
{
    restore();
    std::string written;
    if (!file_)
        return written;
    std::rewind(file_);
    char chunk[4096];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, file_)) > 0;)
        written.append(chunk, n);
    std::fclose(file_);
    file_ = nullptr;
    return written;
}

}  // namespace support
