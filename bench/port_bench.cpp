// Host-side cost of one bit of traffic: two line changes, each flushed and
// refreshed, and one sample, through a parallel port's registers that only count.
#include <benchmark/benchmark.h>

#include <memory>

#include "host/backend.h"
#include "host/register_shadow.h"
#include "pins/line_state.h"

namespace {

class CountingBackend final : public host::PortBackend, public host::Registers {
public:
    void use_lines(const host::LineUse& use) override { shadow_.use(use); }
    void drive(host::LineMask levels, host::DriveHints hints) override { shadow_.drive(levels, hints); }
    host::LineMask sense() override { return shadow_.sense(); }
    void out(int, std::uint8_t byte) override
    {
        ++accesses;
        last = byte;
    }
    std::uint8_t in(int) override
    {
        ++accesses;
        return last;
    }
    std::uint64_t accesses = 0;
    std::uint8_t last = 0;

private:
    host::RegisterShadow shadow_{*this, 0x378};
};

void BM_OneBitOfTraffic(benchmark::State& state)
{
    auto owned = std::make_unique<CountingBackend>();
    CountingBackend* backend = owned.get();
    const int clock = 2, data = 3, data_f = 15;
    // Data out, status in: a parallel-port board.
    LineState lpb;
    lpb.sensed = host::line_bit(data_f);
    owned->use_lines({host::register_lines(0) | host::register_lines(1), lpb.sensed});
    lpb.install(std::move(owned));
    int level = 0;
    for (auto _ : state) {
        lpb_write(&lpb, data, level);
        lpb_write(&lpb, clock, 1);
        lpb_flush(&lpb);
        lpb_refresh(&lpb);
        lpb_write(&lpb, clock, 0);
        lpb_flush(&lpb);
        lpb_refresh(&lpb);
        benchmark::DoNotOptimize(lpb_test(&lpb, data_f));
        level ^= 1;
    }
    state.counters["ns_per_access"] = benchmark::Counter(static_cast<double>(backend->accesses),
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_OneBitOfTraffic);

}  // namespace
