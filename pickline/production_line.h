// What the boards of one line share: the job, the counter of serial numbers,
// the chip log and the tally, behind one lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "host/result.h"
#include "pickline/chip_log.h"
#include "pickline/chip_run.h"

struct Tally {
    int done = 0, failed = 0;
    std::optional<std::uint64_t> next_serial;
};

class ProductionLine {
public:
    ProductionLine(JobWork work, ChipLog log, std::optional<int> chips_wanted)
        : work_(std::move(work)),
          log_(std::move(log)),
          wanted_(chips_wanted)
    {}

    const JobWork& work() const { return work_; }
    // The next serial number, kept in the counter file before it is handed out;
    // none when the job writes none.
    host::Result<std::optional<std::uint64_t>> take_serial();
    // The record appended; the tally counts a chip that was tried.
    host::Status log(const ChipRecord& record);
    Tally tally();
    // Whether the line goes on: not once stopped, nor once the chips asked for
    // are all started.
    bool more_wanted();
    // A chip found in a socket is one of those asked for, or one too many.
    bool claim_chip();
    void stop() { stopping_ = true; }
    bool stopping() const { return stopping_; }
    // A line on standard error, whole, between the other boards' lines.
    void say(const std::string& line);

private:
    std::mutex lock_;
    JobWork work_;
    ChipLog log_;
    std::optional<int> wanted_;
    int started_ = 0;
    Tally tally_;
    std::atomic<bool> stopping_{false};
};
