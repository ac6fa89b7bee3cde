#include "host/progress.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "host/guarded_stream.h"
#include "host/real_time.h"
#include "host/terminal.h"

namespace host {

namespace {

constexpr std::uint64_t redraw_ns = 200'000'000;  // five times a second
constexpr int tenths = 10;

struct Line {
    bool active = false;
    const char* what = "";
    const char* unit = "";
    long total = 0;
    long done = 0;
    int tenth_drawn = -1;
    std::uint64_t started = 0;
    std::uint64_t drawn_at = 0;
};

// What the terminal shows of the line. A signal handler reads it, hence
// sig_atomic_t.
struct Shown {
    volatile std::sig_atomic_t width = 0;  // characters on the screen; 0: none
    volatile std::sig_atomic_t plain = 0;  // no ESC [ K there: spaces cover the old text
    bool mid_line = false;                 // the last message did not end its line
};

struct Screen {
    Line line;
    Shown shown;
    bool dumps_to_stdout = false;
    bool streams_guarded = false;  // stderr, and stdout on the same terminal, call before_message
};

Screen screen;

// Signal-safe: write(2) alone, to the error stream's descriptor.
void put(const char* text, std::size_t size)
{
    while (size > 0) {
        ssize_t n = ::write(STDERR_FILENO, text, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        text += n;
        size -= static_cast<std::size_t>(n);
    }
}

void put_spaces(long count)
{
    static const char spaces[] = "                                ";
    constexpr long chunk = sizeof spaces - 1;
    for (; count > 0; count -= chunk)
        put(spaces, static_cast<std::size_t>(count < chunk ? count : chunk));
}

// Signal-safe too.
void take_down()
{
    long width = screen.shown.width;
    if (width == 0)
        return;
    if (screen.shown.plain) {
        put("\r", 1);
        put_spaces(width);
        put("\r", 1);
    } else {
        put("\r\033[K", 4);
    }
    screen.shown.width = 0;
}

// Every write to a guarded stream comes here first.
void before_message(const char* text, std::size_t size)
{
    int saved = errno;
    take_down();
    if (size > 0)
        screen.shown.mid_line = text[size - 1] != '\n';
    errno = saved;
}

constexpr StreamGuard err_guard{STDERR_FILENO, before_message};
constexpr StreamGuard out_guard{STDOUT_FILENO, before_message};

void guard_streams()
{
    if (screen.streams_guarded)
        return;
    screen.streams_guarded = true;
    std::fflush(stdout);
    std::fflush(stderr);
    // Replacing the standard streams is how the GNU C library has them redirected.
    if (std::FILE* err = guarded_stream(err_guard, _IONBF))
        stderr = err;
    if (same_terminal(STDOUT_FILENO, STDERR_FILENO))
        if (std::FILE* out = guarded_stream(out_guard, _IOLBF))
            stdout = out;
}

// "1:05"
void clock_text(char* text, std::size_t size, std::uint64_t ns)
{
    unsigned long s = static_cast<unsigned long>(ns / 1'000'000'000);
    std::snprintf(text, size, "%lu:%02lu", s / 60, s % 60);
}

long done_steps(const Line& line) { return line.done < line.total ? line.done : line.total; }

// "programming: 512/1024 cells, 50%, 0:13 elapsed, 0:13 left"
int line_text(char* text, std::size_t size, const Line& line, std::uint64_t now)
{
    std::uint64_t elapsed = now - line.started;
    char spent[16], left[16];
    clock_text(spent, sizeof spent, elapsed);
    long done = done_steps(line);
    std::uint64_t rest =
        done > 0 ? elapsed / static_cast<std::uint64_t>(done) * static_cast<std::uint64_t>(line.total - done) : 0;
    clock_text(left, sizeof left, rest);
    long percent = line.total > 0 ? done * 100 / line.total : 100;
    int n = std::snprintf(text, size, "%s: %ld/%ld %s, %ld%%, %s elapsed, %s left", line.what, done, line.total,
                          line.unit, percent, spent, done > 0 ? left : "?");
    return n < 0 ? 0 : n < static_cast<int>(size) ? n : static_cast<int>(size) - 1;
}

void draw(std::uint64_t now)
{
    Line& line = screen.line;
    char text[256];
    int width = line_text(text, sizeof text, line, now);
    // A message that left its line open stays in sight: the line goes below it.
    put(screen.shown.mid_line ? "\n" : "\r", 1);
    screen.shown.mid_line = false;
    put(text, static_cast<std::size_t>(width));
    if (!screen.shown.plain)
        put("\033[K", 3);
    else if (screen.shown.width > width)
        put_spaces(screen.shown.width - width);
    screen.shown.width = width;
    line.drawn_at = now;
    line.tenth_drawn = static_cast<int>(line.total > 0 ? done_steps(line) * tenths / line.total : tenths);
}

}  // namespace

void progress_begin(const char* what, long total, const char* unit, int verbose)
{
    progress_end();
    if (verbose || !isatty(STDERR_FILENO) || total <= 0)
        return;
    if (screen.dumps_to_stdout && same_terminal(STDOUT_FILENO, STDERR_FILENO))
        return;
    guard_streams();
    screen.shown.plain = !erases_lines();
    screen.line = Line{true, what, unit, total, 0, -1, monotonic_ns(), 0};
    draw(screen.line.started);
}

void progress_advance(long n)
{
    Line& line = screen.line;
    if (!line.active)
        return;
    line.done += n;
    std::uint64_t now = monotonic_ns();
    int tenth = static_cast<int>(line.done * tenths / line.total);
    if (screen.shown.width == 0 || tenth > line.tenth_drawn || now - line.drawn_at >= redraw_ns)
        draw(now);
}

void progress_pause() { take_down(); }

bool progress_shown() { return screen.line.active; }

void progress_end()
{
    take_down();
    screen.line = Line{};
}

void progress_dumps_to_stdout() { screen.dumps_to_stdout = true; }

}  // namespace host
