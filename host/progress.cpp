#include "host/progress.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>

#include "host/real_time.h"
#include "host/verbose.h"

namespace host {

namespace {

constexpr std::uint64_t redraw_ns = 200'000'000;  // five times a second
constexpr int tenths = 10;

struct Line {
    bool active = false;
    bool drawn = false;
    const char* what = "";
    const char* unit = "";
    long total = 0;
    long done = 0;
    int tenth_drawn = -1;
    std::uint64_t started = 0;
    std::uint64_t drawn_at = 0;
};

Line line;

// "1:05"
void clock_text(char* text, std::size_t size, std::uint64_t ns)
{
    unsigned long s = static_cast<unsigned long>(ns / 1'000'000'000);
    std::snprintf(text, size, "%lu:%02lu", s / 60, s % 60);
}

void draw(std::uint64_t now)
{
    std::uint64_t elapsed = now - line.started;
    char spent[16], left[16];
    clock_text(spent, sizeof spent, elapsed);
    long done = line.done < line.total ? line.done : line.total;
    std::uint64_t rest =
        done > 0 ? elapsed / static_cast<std::uint64_t>(done) * static_cast<std::uint64_t>(line.total - done) : 0;
    clock_text(left, sizeof left, rest);
    long percent = line.total > 0 ? done * 100 / line.total : 100;
    std::fprintf(stderr, "\r%s: %ld/%ld %s, %ld%%, %s elapsed, %s left\033[K", line.what, done, line.total, line.unit,
                 percent, spent, done > 0 ? left : "?");
    std::fflush(stderr);
    line.drawn = true;
    line.drawn_at = now;
    line.tenth_drawn = static_cast<int>(line.total > 0 ? done * tenths / line.total : tenths);
}

}  // namespace

void progress_begin(const char* what, long total, const char* unit)
{
    progress_end();
    if (verbose || !isatty(STDERR_FILENO) || total <= 0)
        return;
    line = Line{true, false, what, unit, total, 0, -1, monotonic_ns(), 0};
    draw(line.started);
}

void progress_advance(long n)
{
    if (!line.active)
        return;
    line.done += n;
    std::uint64_t now = monotonic_ns();
    int tenth = static_cast<int>(line.done * tenths / line.total);
    if (!line.drawn || tenth > line.tenth_drawn || now - line.drawn_at >= redraw_ns)
        draw(now);
}

void progress_pause()
{
    if (!line.drawn)
        return;
    std::fputs("\r\033[K", stderr);
    line.drawn = false;
}

bool progress_shown() { return line.active; }

void progress_end()
{
    progress_pause();
    line = Line{};
}

}  // namespace host
