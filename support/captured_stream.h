// A standard stream redirected into a file while it lives, for a test to
// compare what was written to it. The file descriptor is redirected, so stdio
// writes and plain write(2) calls both land there.
#pragma once

#include <cstdio>
#include <string>

namespace support {

class CapturedStream {
public:
    explicit CapturedStream(std::FILE* stream);  // stderr or stdout
    ~CapturedStream();                           // the stream goes where it went before
    CapturedStream(const CapturedStream&) = delete;
    CapturedStream& operator=(const CapturedStream&) = delete;

    // Ends the capture and returns everything written since it began.
    std::string text();

private:
    void restore();

    std::FILE* stream_;
    std::FILE* file_ = nullptr;
    int saved_ = -1;
};

}  // namespace support
