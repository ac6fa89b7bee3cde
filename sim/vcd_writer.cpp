#include "sim/vcd_writer.h"

#include <cerrno>
#include <cinttypes>
#include <cstring>

#include "host/fail.h"

namespace sim {

VcdWriter::VcdWriter(const std::string& path, std::vector<std::string> names)
    : file_(std::fopen(path.c_str(), "w")),
      names_(std::move(names))
{
    if (!file_)
        host::fail(1, "cannot write the trace " + path + ": " + std::strerror(errno));
    header();
}

VcdWriter::~VcdWriter() { std::fclose(file_); }

void VcdWriter::header()
{
    std::fputs("$version pickwire simulated board $end\n$timescale 1ns $end\n$scope module board $end\n", file_);
    for (std::size_t i = 0; i < names_.size(); ++i)
        std::fprintf(file_, "$var wire 1 %c %s $end\n", code(i), names_[i].c_str());
    std::fputs("$upscope $end\n$enddefinitions $end\n", file_);
}

void VcdWriter::sample(BoardTime t, std::uint32_t levels)
{
    auto level = [](std::uint32_t bits, std::size_t i) { return (bits >> i) & 1; };
    if (!started_) {
        std::fprintf(file_, "#%" PRIu64 "\n$dumpvars\n", t);
        for (std::size_t i = 0; i < names_.size(); ++i)
            std::fprintf(file_, "%u%c\n", level(levels, i), code(i));
        std::fputs("$end\n", file_);
        last_ = levels;
        started_ = true;
        last_time_ = t;
        return;
    }
    if (levels == last_)
        return;
    if (t != last_time_)
        std::fprintf(file_, "#%" PRIu64 "\n", t);
    for (std::size_t i = 0; i < names_.size(); ++i)
        if (level(levels, i) != level(last_, i))
            std::fprintf(file_, "%u%c\n", level(levels, i), code(i));
    last_time_ = t;
    last_ = levels;
}

}  // namespace sim
