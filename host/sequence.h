// A run of line changes handed to the backend at once: the levels to drive, the
// points where the sense lines are sampled, and the waits between them. A
// backend that reaches its port one access at a time runs it step by step; one
// behind a USB link sends it as one transfer and reads the samples back in another.
#pragma once

#include <cstdint>
#include <vector>

#include "host/drive_hints.h"
#include "host/line_mask.h"

namespace host {

class Sequence {
public:
    struct Step {
        enum class Kind : std::uint8_t {
            drive,    // every line in use to its level in `levels`
            sample,   // the sense lines; the next sample number, in order
            wait,     // `units` x 100 ns, a busy wait
            wait_ms,  // `units` ms, a wait of the clock
            wait_s,   // `units` s
        };
        Kind kind;
        DriveHints hints = {};
        LineMask levels = 0;
        std::uint32_t units = 0;
        bool operator==(const Step&) const = default;
    };

    void drive(LineMask levels, DriveHints hints = {}) { steps_.push_back({Step::Kind::drive, hints, levels}); }
    // Returns the number of the sample in the levels the run returns.
    int sample()
    {
        steps_.push_back({Step::Kind::sample});
        return samples_++;
    }
    void wait(Step::Kind kind, std::uint32_t units) { steps_.push_back({kind, {}, 0, units}); }
    // Empties it for the next run, keeping its storage.
    void clear()
    {
        steps_.clear();
        samples_ = 0;
    }

    const std::vector<Step>& steps() const { return steps_; }
    int samples() const { return samples_; }
    bool empty() const { return steps_.empty(); }

private:
    std::vector<Step> steps_;
    int samples_ = 0;
};

// The lines as each sample found them.
using Samples = std::vector<LineMask>;

}  // namespace host
