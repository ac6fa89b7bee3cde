// Host-side cost of one bit of traffic: two line changes, each flushed and
// refreshed, and one sample, through a parallel port's registers that only count;
// on its own, and inside a frame's bounds as the device layer clocks it.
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

template <bool framed>
void one_bit_of_traffic(benchmark::State& state)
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
        if (framed)
            lpb_gather_begin(&lpb);
        lpb_write(&lpb, data, level);
        lpb_write(&lpb, clock, 1);
        lpb_flush(&lpb);
        lpb_refresh(&lpb);
        lpb_write(&lpb, clock, 0);
        lpb_flush(&lpb);
        lpb_refresh(&lpb);
        PinSample sample = lpb_sample(&lpb, data_f);
        if (framed)
            lpb_gather_end(&lpb);
        benchmark::DoNotOptimize(lpb_level(&lpb, sample));
        level ^= 1;
    }
    state.counters["ns_per_access"] = benchmark::Counter(static_cast<double>(backend->accesses),
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_OneBitOfTraffic(benchmark::State& state) { one_bit_of_traffic<false>(state); }
void BM_OneBitInAFrame(benchmark::State& state) { one_bit_of_traffic<true>(state); }

BENCHMARK(BM_OneBitOfTraffic);
BENCHMARK(BM_OneBitInAFrame);

}  // namespace
