#include "sim/vcd_writer.h"

#include <cerrno>
#include <cinttypes>
#include <cstdarg>
#include <cstring>

namespace sim {

host::Result<std::unique_ptr<VcdWriter>> VcdWriter::open(const std::string& path, std::vector<std::string> names)
{
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (!file)
        return host::Failure{1, "cannot write the trace " + path + ": " + std::strerror(errno)};
    return std::unique_ptr<VcdWriter>(new VcdWriter(file, path, std::move(names)));
}

VcdWriter::VcdWriter(std::FILE* file, const std::string& path, std::vector<std::string> names)
    : file_(file),
      path_(path),
      names_(std::move(names))
{
    header();
}

VcdWriter::~VcdWriter() { std::fclose(file_); }

// A trace cut short is no use to a waveform viewer: after the first failed
// write nothing more is tried, and the end of the run says so.
void VcdWriter::put(const char* format, ...)
{
    if (error_)
        return;
    std::va_list args;
    va_start(args, format);
    errno = 0;
    int written = std::vfprintf(file_, format, args);
    va_end(args);
    if (written < 0)
        check();
}

void VcdWriter::check()
{
    if (!error_ && std::ferror(file_))
        error_ = errno ? errno : EIO;
}

void VcdWriter::flush()
{
    if (error_)
        return;
    errno = 0;
    if (std::fflush(file_) != 0)
        error_ = errno ? errno : EIO;
    check();
}

std::string VcdWriter::failure() const
{
    return error_ ? "cannot write the trace " + path_ + ": " + std::strerror(error_) : "";
}

void VcdWriter::header()
{
    put("$version pickwire simulated board $end\n$timescale 1ns $end\n$scope module board $end\n");
    for (std::size_t i = 0; i < names_.size(); ++i)
        put("$var wire 1 %c %s $end\n", code(i), names_[i].c_str());
    put("$upscope $end\n$enddefinitions $end\n");
}

void VcdWriter::sample(BoardTime t, std::uint32_t levels)
{
    auto level = [](std::uint32_t bits, std::size_t i) { return (bits >> i) & 1; };
    if (!started_) {
        put("#%" PRIu64 "\n$dumpvars\n", t);
        for (std::size_t i = 0; i < names_.size(); ++i)
            put("%u%c\n", level(levels, i), code(i));
        put("$end\n");
        last_ = levels;
        started_ = true;
        last_time_ = t;
        return;
    }
    if (levels == last_)
        return;
    if (t != last_time_)
        put("#%" PRIu64 "\n", t);
    for (std::size_t i = 0; i < names_.size(); ++i)
        if (level(levels, i) != level(last_, i))
            put("%u%c\n", level(levels, i), code(i));
    last_time_ = t;
    last_ = levels;
}

}  // namespace sim
