// pickline: a small production line. Programs the job's image into chip after
// chip on one board or several at once, a serial number per chip from one
// counter, a line per chip in the log.
#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "host/fail.h"
#include "host/result.h"
#include "pickline/board_line.h"
#include "pickline/job_image.h"
#include "pickline/production_line.h"
#include "pickline/serial_number.h"

namespace {

constexpr const char* usage_text =
    "usage: pickline [--once] [--count N] JOB\n"
    "  programs the image JOB names into chip after chip on its boards, a serial\n"
    "  number per chip, a line per chip in its log; Ctrl-C stops after the chips\n"
    "  in progress\n"
    "  --once     the chip in the socket now, and no other (one board); ends with\n"
    "             cobrin's statuses\n"
    "  --count N  stop once N chips have been started\n";

// Hands over the value of a good result. On a failure host::fail must not return, since the value
// is read right after it.
template <typename T>
T or_fail(host::Result<T> result)
{
    if (!result)
        host::fail(result.error());
    return std::move(*result);
}

struct Options {
    bool once = false;
    // Empty without --count, which sets no limit on the chips the line may start.
    std::optional<int> count;
    std::string job;
};

// An empty `why` prints the usage text alone. Either way the process exits with status 1, so
// callers need no return after it.
[[noreturn]] void usage(const std::string& why)
{
    if (!why.empty())
        std::fprintf(stderr, "pickline: %s\n", why.c_str());
    std::fputs(usage_text, stderr);
    std::exit(1);
}

Options parse(int argc, char* argv[])
{
    Options o;
    int i = 1;
    // Options come before the job file: the first argument without a leading '-' ends the loop,
    // and the check below refuses anything after the job.
    for (; i < argc && argv[i][0] == '-'; ++i) {
        if (std::strcmp(argv[i], "--once") == 0) {
            o.once = true;
        } else if (std::strcmp(argv[i], "--count") == 0 && i + 1 < argc) {
            char* end = nullptr;
            long n = std::strtol(argv[++i], &end, 10);
            // Trailing characters leave `end` short of the terminator, so "12x" is refused. An
            // empty argument reads as 0 and a number too big for a long as the largest long, both
            // outside the range.
            if (*end != '\0' || n < 1 || n > 1'000'000)
                usage("--count takes a number of chips, 1 to 1000000");
            o.count = static_cast<int>(n);
        } else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(usage_text, stdout);
            std::exit(0);
        } else {
            usage(std::string("unknown option \"") + argv[i] + "\"");
        }
    }
    if (argc - i != 1)
        usage("give one job file");
    o.job = argv[i];
    return o;
}

// The job and its image read and checked whole, before any board opens.
JobWork read_work(const std::string& path)
{
    JobWork w;
    w.job = or_fail(read_job_file(path));
    // The chip must be known before the next step, because the image is checked against this
    // chip's memory.
    w.part = &chips[w.job.chip_row];
    w.image = or_fail(read_job_image(w.job.image, w.job.format, *w.part));
    if (w.job.serial.place != SerialPlace::none) {
        // The cells of the starting number are built for the clash check and then dropped. An
        // image that already uses those cells ends the run here, while replaced ID words give just
        // a note.
        std::vector<SerialCell> cells = or_fail(serial_cells(w.job.serial, *w.part, w.job.serial.start));
        std::string note = or_fail(serial_clash_note(cells, w.image, *w.part));
        if (!note.empty())
            std::fprintf(stderr, "pickline: %s\n", note.c_str());
    }
    // Summed over the image as read, with the job's configuration word if it gives one. Serial
    // cells are not in the sum, so it is the same for each chip of the job.
    w.image_sum = image_checksum(w.image, *w.part, w.job.config);
    w.config = config_word(w.image, *w.part, w.job.config);
    return w;
}

const char* place_text(SerialPlace place)
{
    switch (place) {
    case SerialPlace::ids: return "the ID words";
    case SerialPlace::retlw: return "a retlw table";
    case SerialPlace::eeprom: return "the data EEPROM";
    default: return "";
    }
}

void say_plan(const JobWork& w, const Options& o)
{
    // Each name brings its own leading space, so the format below puts none after the colon.
    std::string boards;
    for (const JobBoard& b : w.job.boards)
        boards += " " + b.named;
    std::fprintf(stderr, "pickline: %s: the %s from %s (checksum 0x%04X, SHA-256 %s)%s%s\n", w.job.file.c_str(),
                 part_name(*w.part).c_str(), w.image.name.c_str(), w.image_sum, w.image.sha256.c_str(),
                 w.job.erase ? ", erased first" : "", w.job.verify ? ", verified" : "");
    if (w.job.serial.place != SerialPlace::none)
        std::fprintf(stderr, "pickline: a serial number per chip in %s, from %s (first %llu, step %llu)\n",
                     place_text(w.job.serial.place), w.job.counter.c_str(),
                     static_cast<unsigned long long>(w.job.serial.start),
                     static_cast<unsigned long long>(w.job.serial.step));
    std::fprintf(stderr, "pickline: a line per chip in %s; board%s:%s%s\n", w.job.log.c_str(),
                 w.job.boards.size() > 1 ? "s" : "", boards.c_str(), o.once ? "; the chip in the socket now" : "");
}

// Ctrl-C, SIGTERM and SIGHUP stop the line after the chips in progress: the
// boards look for the flag between chips and between looks.
void stop_on_signals(ProductionLine& line, sigset_t signals)
{
    // Detached, because without a signal the thread stays in sigwait and a join would hang the end
    // of the run. It takes one signal and ends; a later one stays blocked, so a second Ctrl-C does
    // not cut a chip short.
    std::thread([&line, signals] {
        int got = 0;
        if (sigwait(&signals, &got) == 0) {
            line.say("pickline: stopping after the chips in progress");
            line.stop();
        }
    }).detach();
}

}  // namespace

int main(int argc, char* argv[])
{
    Options o = parse(argc, argv);
    JobWork work = read_work(o.job);
    if (o.once && work.job.boards.size() != 1)
        usage("--once programs the chip in one board's socket: the job names " +
              std::to_string(work.job.boards.size()) + " boards");
    // Opened before the boards' threads start, so a log that cannot be opened ends the run with no
    // chip programmed.
    ChipLog log = or_fail(ChipLog::open(work.job.log));
    say_plan(work, o);
    sigset_t signals;
    sigemptyset(&signals);
    for (int s : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&signals, s);
    // Blocked signals stay pending until sigwait takes them. Left unblocked, their default action
    // would end the process in the middle of a chip.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);  // every thread started from here on too
    ProductionLine line(std::move(work), std::move(log), o.count);
    stop_on_signals(line, signals);

    const std::vector<JobBoard>& boards = line.work().job.boards;
    // Sized before the threads start: each thread writes its own slot, so the vector needs no lock
    // as long as it is not resized.
    std::vector<host::Status> ended(boards.size());
    std::vector<std::thread> threads;
    // The index is captured by value because the loop changes it while threads run. The rest is
    // captured by reference and outlives them, as they are joined below.
    for (std::size_t i = 0; i < boards.size(); ++i)
        threads.emplace_back([&, i] { ended[i] = run_board(line, boards[i], o.once); });
    for (std::thread& t : threads)
        t.join();

    int status = 0;
    for (std::size_t i = 0; i < boards.size(); ++i) {
        if (ended[i])
            continue;
        // A board may end with a status and no message; the status still counts.
        if (!ended[i].error().message.empty())
            std::fprintf(stderr, "pickline: %s: %s\n", boards[i].named.c_str(), ended[i].error().message.c_str());
        // The exit status is the highest of the boards': 0, 1 and 2 give 2.
        status = std::max(status, ended[i].error().status);
    }
    // Read after the joins, so the counts are final.
    Tally t = line.tally();
    std::fprintf(stderr, "pickline: done %d, failed %d", t.done, t.failed);
    if (t.next_serial)
        std::fprintf(stderr, ", next serial %llu", static_cast<unsigned long long>(*t.next_serial));
    std::fputs("; every board powered down\n", stderr);
    return status;
}
