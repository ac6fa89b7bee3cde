// The board's lines as a value change dump (IEEE 1364), for waveform viewers.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "host/result.h"
#include "sim/chip.h"

namespace sim {

class VcdWriter {
public:
    // One single-bit variable per name; all start at their first sample. A file
    // that cannot be made is refused (status 1).
    static host::Result<std::unique_ptr<VcdWriter>> open(const std::string& path, std::vector<std::string> names);
    ~VcdWriter();
    VcdWriter(const VcdWriter&) = delete;
    VcdWriter& operator=(const VcdWriter&) = delete;

    // Bit i is the level of name i; only changes are written. Allocates nothing,
    // so a run cut off by a signal can still complete its trace.
    void sample(BoardTime t, std::uint32_t levels);
    // What is written so far reaches the file (or the failure is kept).
    void flush();
    // "cannot write the trace FILE: reason" once a write has failed; empty while
    // all of it is in the file.
    std::string failure() const;

private:
    VcdWriter(std::FILE* file, const std::string& path, std::vector<std::string> names);
    void header();
    void put(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void check();
    static char code(std::size_t i) { return static_cast<char>('!' + i); }

    std::FILE* file_;
    std::string path_;
    std::vector<std::string> names_;
    std::uint32_t last_ = 0;
    bool started_ = false;
    BoardTime last_time_ = 0;
    int error_ = 0;  // the first failed write's errno: a full disk, a file too large
};

}  // namespace sim
