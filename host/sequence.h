// A run of port accesses handed to the backend at once: register writes, the
// points where a register is read, and the waits between them. A backend that
// reaches its port one access at a time runs it step by step; one behind a USB
// link sends it as one transfer and reads the samples back in another.
#pragma once

#include <cstdint>
#include <vector>

namespace host {

class Sequence {
public:
    struct Step {
        enum class Kind : std::uint8_t {
            write,    // `byte` to `port`
            sample,   // read `port`; its byte is sample number `sample`
            rewrite,  // `byte` to `port`, unless sample number `sample` read just that
            wait,     // `units` x 100 ns, a busy wait
            wait_ms,  // `units` ms, a wait of the clock
            wait_s,   // `units` s
        };
        Kind kind;
        std::uint8_t byte = 0;
        int port = 0;
        int sample = -1;
        std::uint32_t units = 0;
        bool operator==(const Step&) const = default;
    };

    void write(int port, std::uint8_t byte) { steps_.push_back({Step::Kind::write, byte, port}); }
    // Returns the number of the sample in the bytes the run returns.
    int sample(int port)
    {
        steps_.push_back({Step::Kind::sample, 0, port, samples_});
        return samples_++;
    }
    void rewrite(int port, std::uint8_t byte, int sample)
    {
        steps_.push_back({Step::Kind::rewrite, byte, port, sample});
    }
    void wait(Step::Kind kind, std::uint32_t units) { steps_.push_back({kind, 0, 0, -1, units}); }

    const std::vector<Step>& steps() const { return steps_; }
    int samples() const { return samples_; }
    bool empty() const { return steps_.empty(); }

private:
    std::vector<Step> steps_;
    int samples_ = 0;
};

using Samples = std::vector<std::uint8_t>;

// Whether a rewrite step writes, given the samples read so far.
inline bool rewrites(const Sequence::Step& step, const Samples& samples)
{
    return samples[static_cast<std::size_t>(step.sample)] != step.byte;
}

}  // namespace host
