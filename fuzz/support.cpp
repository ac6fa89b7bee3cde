/*
 * Gives a fuzz run what it needs around its inputs: a quiet error stream, files and streams made
 * from raw bytes, and a way to stop with a message. init() comes first: it redirects stderr and
 * registers the scratch folder's removal, while finding() writes to the stream saved before that.
 */
#include "fuzz/support.h"

#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fuzz {

namespace {

std::FILE* real_stderr = stderr;

// Memory-backed when the system has /dev/shm: targets write a file per input, and
// on a disk that costs more than the parse.
std::filesystem::path scratch_parent()
{
    std::error_code error;
    if (!std::getenv("TMPDIR") && std::filesystem::is_directory("/dev/shm", error) && access("/dev/shm", W_OK) == 0)
        return "/dev/shm";
    return std::filesystem::temp_directory_path();
}

std::string make_scratch()
{
    // mkdtemp writes the chosen name over the six X, so the string must be writable.
    std::string pattern = (scratch_parent() / "pickwire-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::perror("pickwire fuzz: cannot make a scratch folder");
        std::abort();
    }
    return pattern;
}

void remove_scratch()
{
    std::error_code ignored;
    std::filesystem::remove_all(scratch(), ignored);
}

}  // namespace

void init()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    const char* verbose = std::getenv("PICKWIRE_FUZZ_VERBOSE");
    if (!verbose || *verbose == '\0' || *verbose == '0')
        stderr = std::fopen("/dev/null", "w");
    scratch();  // made before remove_scratch is registered, so that its name outlives the call
    std::atexit(remove_scratch);
}

void finding(const char* format, ...)
{
    std::fflush(stdout);
    std::fputs("finding: ", real_stderr);
    va_list args;
    va_start(args, format);
    std::vfprintf(real_stderr, format, args);
    va_end(args);
    std::fputc('\n', real_stderr);
    std::fflush(real_stderr);
    std::abort();
}

void check_unchanged(std::span<const std::uint8_t> before, std::span<const std::uint8_t> after, int status)
{
    // The four-iterator form stops at the shorter end, so requiring both ends also catches a
    // changed length. With 1 2 3 before and 1 9 3 after, byte 1 is named.
    auto diff = std::mismatch(before.begin(), before.end(), after.begin(), after.end());
    FUZZ_REQUIRE(diff.first == before.end() && diff.second == after.end(),
                 "the input was refused (status %d), but image byte %zu changed", status,
                 static_cast<std::size_t>(diff.first - before.begin()));
}

const std::string& scratch()
{
    static const std::string folder = make_scratch();
    return folder;
}

std::string write_file(const std::string& name, std::string_view bytes)
{
    std::string path = scratch() + "/" + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

std::FILE* reading(std::string_view bytes)
{
    if (bytes.empty())
        return std::fopen("/dev/null", "r");
    // The stream reads the caller's bytes in place, so they must outlive it; mode "r" does not
    // write through the cast pointer.
    return fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "r");
}

// The stream keeps the addresses of buffer_ and size_ and updates them on a flush or close, so the
// object must stay where it is.
CapturedStdout::CapturedStdout() : saved_(stdout) { stdout = open_memstream(&buffer_, &size_); }

CapturedStdout::~CapturedStdout()
{
    // Closing comes first, as it may still move the buffer that free() releases.
    std::fclose(stdout);
    std::free(buffer_);
    stdout = saved_;
}

std::string CapturedStdout::text()
{
    std::fflush(stdout);
    return {buffer_, size_};
}

}  // namespace fuzz
