/*
 * Keeps the state the board threads share consistent: each method here that touches the counter
 * file, the log or the tally does so under one mutex. That mutex is not recursive, so a method
 * holding it must not call another that locks it.
 */
#include "pickline/production_line.h"

#include <cstdio>

#include "pickline/counter_file.h"

host::Result<std::optional<std::uint64_t>> ProductionLine::take_serial()
{
    if (work_.job.serial.place == SerialPlace::none)
        return std::optional<std::uint64_t>{};
    std::lock_guard held(lock_);
    host::Result<std::uint64_t> n = take_next(work_.job.counter, work_.job.serial.start, work_.job.serial.step);
    if (!n)
        return n.error();
    // After number 100 with step 5 this holds 105.
    tally_.next_serial = *n + work_.job.serial.step;
    return std::optional<std::uint64_t>{*n};
}

host::Status ProductionLine::log(const ChipRecord& record)
{
    std::lock_guard held(lock_);
    if (record.result == ChipResult::ok)
        ++tally_.done;
    else
        ++tally_.failed;
    // The chip is already tallied, even if the append fails.
    return log_.append(record);
}

Tally ProductionLine::tally()
{
    std::lock_guard held(lock_);
    return tally_;
}

bool ProductionLine::more_wanted()
{
    std::lock_guard held(lock_);
    return !stopping_ && (!wanted_ || started_ < *wanted_);
}

// Test and count happen under one lock, so two boards cannot both take the last chip; more_wanted
// reserves nothing.
bool ProductionLine::claim_chip()
{
    std::lock_guard held(lock_);
    if (stopping_ || (wanted_ && started_ >= *wanted_))
        return false;
    ++started_;
    return true;
}

void ProductionLine::say(const std::string& line)
{
    std::lock_guard held(lock_);
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}
