#include "fuzz/hex_mutator.h"

namespace fuzz {

namespace {

int digit(std::uint8_t c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

void put_byte(std::uint8_t* at, unsigned value)
{
    const char* digits = "0123456789ABCDEF";
    at[0] = static_cast<std::uint8_t>(digits[value >> 4 & 0xF]);
    at[1] = static_cast<std::uint8_t>(digits[value & 0xF]);
}

// ":LLAAAATT<data>CC" from `line` to `end` (line end and trailing blanks cut).
void mend(std::uint8_t* line, std::uint8_t* end, bool words)
{
    std::size_t length = static_cast<std::size_t>(end - line);
    if (length < 11 || (length - 11) % 2 != 0)
        return;
    for (std::uint8_t* p = line + 1; p < end; ++p)
        if (digit(*p) < 0)
            return;
    std::size_t bytes = (length - 11) / 2;
    if (bytes <= 255 && (!words || bytes % 2 == 0))
        put_byte(line + 1, static_cast<unsigned>(words ? bytes / 2 : bytes));
    unsigned sum = 0;
    for (std::uint8_t* p = line + 1; p + 2 < end; p += 2)
        sum += static_cast<unsigned>(digit(p[0]) * 16 + digit(p[1]));
    put_byte(end - 2, -sum & 0xFF);
}

}  // namespace

void mend_hex_records(std::uint8_t* data, std::size_t size, unsigned seed)
{
    if (seed % 4 == 0)
        return;
    bool words = seed % 4 == 1;
    std::uint8_t* end = data + size;
    for (std::uint8_t* line = data; line < end;) {
        std::uint8_t* next = line;
        while (next < end && *next != '\n')
            ++next;
        std::uint8_t* text_end = next;
        while (text_end > line && (text_end[-1] == '\r' || text_end[-1] == ' ' || text_end[-1] == '\t'))
            --text_end;
        if (*line == ':')
            mend(line, text_end, words);
        line = next + 1;
    }
}

}  // namespace fuzz

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t max_size);

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t max_size,
                                               unsigned int seed)
{
    size = LLVMFuzzerMutate(data, size, max_size);
    fuzz::mend_hex_records(data, size, seed);
    return size;
}
