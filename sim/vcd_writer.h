// The board's lines as a value change dump (IEEE 1364), for waveform viewers.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "sim/chip.h"

namespace sim {

class VcdWriter {
public:
    // One single-bit variable per name; all start at their first sample.
    VcdWriter(const std::string& path, std::vector<std::string> names);
    ~VcdWriter();
    VcdWriter(const VcdWriter&) = delete;
    VcdWriter& operator=(const VcdWriter&) = delete;

    // Bit i is the level of name i; only changes are written. Allocates nothing,
    // so a run cut off by a signal can still complete its trace.
    void sample(BoardTime t, std::uint32_t levels);
    // What is written so far reaches the file.
    void flush() { std::fflush(file_); }

private:
    void header();
    static char code(std::size_t i) { return static_cast<char>('!' + i); }

    std::FILE* file_;
    std::vector<std::string> names_;
    std::uint32_t last_ = 0;
    bool started_ = false;
    BoardTime last_time_ = 0;
};

}  // namespace sim
