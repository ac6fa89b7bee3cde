// The board's lines as a value change dump (IEEE 1364), for waveform viewers.
#pragma once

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

    // Levels in the order of the names; only changes are written.
    void sample(BoardTime t, const std::vector<bool>& levels);

private:
    void header();
    static char code(std::size_t i) { return static_cast<char>('!' + i); }

    std::FILE* file_;
    std::vector<std::string> names_;
    std::vector<bool> last_;
    bool started_ = false;
    BoardTime last_time_ = 0;
};

}  // namespace sim
