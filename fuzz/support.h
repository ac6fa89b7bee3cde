// What every fuzz target shares: a quiet standard error stream, a scratch folder,
// and findings that stop the fuzzer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

namespace fuzz {

// Once per process: the standard error stream goes to /dev/null
// (PICKWIRE_FUZZ_VERBOSE=1 keeps it, to see what a crash input says). The
// libraries return their refusals; one that still ends the program (a lost
// port, an internal error) exits mid-input, which libFuzzer reports as a finding.
void init();

// A property that does not hold: said on the real error stream, then abort(),
// which libFuzzer reports as a crash and keeps the input of.
[[noreturn]] void finding(const char* format, ...) __attribute__((format(printf, 1, 2)));
#define FUZZ_REQUIRE(cond, ...)                                                                                        \
    do {                                                                                                               \
        if (!(cond))                                                                                                   \
            ::fuzz::finding(__VA_ARGS__);                                                                              \
    } while (0)

// A finding when a chip's image changed although the input was refused (ended
// with `status`): a refused input programs nothing.
void check_unchanged(std::span<const std::uint8_t> before, std::span<const std::uint8_t> after, int status);

// The folder of this process, removed at its end.
const std::string& scratch();
// Writes `bytes` to `name` in the scratch folder; its path.
std::string write_file(const std::string& name, std::string_view bytes);

inline std::string_view as_text(const std::uint8_t* data, std::size_t size)
{
    return {reinterpret_cast<const char*>(data), size};
}

// A stream that reads `bytes` (also an empty input, which fmemopen refuses).
std::FILE* reading(std::string_view bytes);

// Standard output goes into a string while it lives.
class CapturedStdout {
public:
    CapturedStdout();
    ~CapturedStdout();
    CapturedStdout(const CapturedStdout&) = delete;
    CapturedStdout& operator=(const CapturedStdout&) = delete;
    // What was written so far.
    std::string text();

private:
    std::FILE* saved_;
    char* buffer_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace fuzz
