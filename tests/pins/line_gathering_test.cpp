// Line changes gathered into sequences: the same port accesses as one by one,
// and a backend that gathers sees them only when a level is needed.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/io_ports.h"
#include "pins/line_state.h"
#include "support/recording_backend.h"

namespace {

using support::PortAccess;
using support::read;
using support::RecordingBackend;
using support::wrote;
using Log = std::vector<PortAccess>;

constexpr int d0 = 0;
constexpr int busy = 15;  // status bit 7

// A backend that gathers until a level is needed, counting its runs.
class GatheringBackend final : public host::PortBackend {
public:
    host::Registers* registers() override { return &inner; }
    void use_lines(const host::LineUse& use) override { inner.use_lines(use); }
    void drive(host::LineMask levels, host::DriveHints hints) override { inner.drive(levels, hints); }
    host::LineMask sense() override { return inner.sense(); }
    bool busy_wait(std::uint64_t ns) override { return inner.busy_wait(ns); }
    bool gathers() const override { return true; }
    void run(const host::Sequence& sequence, host::Samples& samples, const host::LoopCalibration& loop,
             int verbose) override
    {
        ++runs;
        PortBackend::run(sequence, samples, loop, verbose);
    }
    RecordingBackend inner;
    int runs = 0;
};

class Gathering : public testing::Test {
protected:
    void TearDown() override { lpb.remove(); }
    template <typename Backend>
    Backend& install()
    {
        auto owned = std::make_unique<Backend>();
        Backend& backend = *owned;
        // Data and status in use, busy sensed.
        lpb.sensed = host::line_bit(busy);
        backend.use_lines({host::register_lines(0) | host::register_lines(1), lpb.sensed});
        lpb.install(std::move(owned));
        return backend;
    }
    // Two clocked bits, the status sampled after each: the status byte read is
    // written back by the next flush, unless it was 0.
    std::pair<PinSample, PinSample> clock_two_bits()
    {
        lpb_write(&lpb, d0, 1);
        lpb_flush(&lpb);
        lpb_refresh(&lpb);
        PinSample first = lpb_sample(&lpb, busy);
        lpb_write(&lpb, d0, 0);
        lpb_flush(&lpb);
        lpb_refresh(&lpb);
        PinSample second = lpb_sample(&lpb, busy);
        mark = lpb_mark(&lpb);
        lpb_write(&lpb, d0, 1);
        lpb_flush(&lpb);
        return {first, second};
    }
    std::string levels(std::pair<PinSample, PinSample> samples)
    {
        std::string ran = lpb_ran(&lpb, mark) ? "ran " : "";
        std::string got =
            std::to_string(lpb_level(&lpb, samples.first)) + std::to_string(lpb_level(&lpb, samples.second));
        return ran + got + (lpb_ran(&lpb, mark) ? " ran" : "");
    }
    PinSample mark;  // the end of the frame, before its last write
    LineState lpb;
};

// A backend that does not gather gets a frame's accesses as they come, each on
// its own, in the order they came before frames had bounds; its levels are
// known at once.
TEST_F(Gathering, AFrameReachesANonGatheringBackendAccessByAccess)
{
    RecordingBackend& backend = install<RecordingBackend>();
    backend.inputs[0x379] = 0x80;
    const Log expected{wrote(0x378, 1),   read(0x379, 0x80), wrote(0x378, 0), wrote(0x379, 0),
                       read(0x379, 0x80), wrote(0x378, 1),   wrote(0x379, 0)};

    EXPECT_EQ(levels(clock_two_bits()), "ran 11 ran");
    EXPECT_EQ(backend.log, expected);

    lpb_forget(&lpb);
    lpb_write(&lpb, d0, 0);
    lpb_flush(&lpb);
    backend.log.clear();
    lpb_gather_begin(&lpb);
    auto samples = clock_two_bits();
    EXPECT_EQ(backend.log, expected) << "every access before the frame ends";
    EXPECT_EQ(samples.first.run, -1) << "known at once";
    EXPECT_EQ(samples.second.run, -1);
    EXPECT_TRUE(lpb.gathered.sequence.steps().empty() && lpb.gathered.sequence.steps().capacity() == 0)
        << "no sequence is built";
    lpb_gather_end(&lpb);
    EXPECT_EQ(backend.log, expected);
    EXPECT_EQ(levels(samples), "ran 11 ran");
}

// A backend that gathers runs the same accesses, in one run.
TEST_F(Gathering, AGatheringBackendMakesTheAccessesOneByOneWould)
{
    GatheringBackend& backend = install<GatheringBackend>();
    backend.inner.inputs[0x379] = 0x80;
    lpb_gather_begin(&lpb);
    auto samples = clock_two_bits();
    lpb_gather_end(&lpb);
    EXPECT_EQ(backend.inner.log, Log{}) << "nothing before a level is needed";
    EXPECT_EQ(levels(samples), "11 ran");
    EXPECT_EQ(backend.runs, 1);
    EXPECT_EQ(backend.inner.log, (Log{wrote(0x378, 1), read(0x379, 0x80), wrote(0x378, 0), wrote(0x379, 0),
                                      read(0x379, 0x80), wrote(0x378, 1), wrote(0x379, 0)}));
}

TEST_F(Gathering, AGatheringBackendRunsOnceALevelIsNeeded)
{
    GatheringBackend& backend = install<GatheringBackend>();
    backend.inner.inputs[0x379] = 0x00;  // the status read back is what the flush wants: no write-back
    auto samples = clock_two_bits();
    lpb_gather_begin(&lpb);
    lpb_gather_end(&lpb);
    EXPECT_EQ(backend.runs, 0) << "a frame's end does not run it";
    EXPECT_EQ(levels(samples), "00 ran") << "the frame runs once a level is needed";
    EXPECT_EQ(backend.runs, 1);
    EXPECT_EQ(backend.inner.log,
              (Log{wrote(0x378, 1), read(0x379, 0), wrote(0x378, 0), read(0x379, 0), wrote(0x378, 1)}));
}

TEST_F(Gathering, ADirectAccessComesAfterWhatWasGathered)
{
    GatheringBackend& backend = install<GatheringBackend>();
    lpb_write(&lpb, d0, 1);
    lpb_flush(&lpb);
    EXPECT_EQ(backend.inner.log, Log{});
    out_byte(lpb, 0x37A, 0x04);
    EXPECT_EQ(backend.inner.log, (Log{wrote(0x378, 1), wrote(0x37A, 0x04)}));
}

// A frame cut by the end of a run: what it gathered never runs, its samples are
// never taken, and the power-down's writes reach the port.
TEST_F(Gathering, AnAbandonedFrameRunsNothingOfItsOwn)
{
    GatheringBackend& backend = install<GatheringBackend>();
    lpb_gather_begin(&lpb);
    clock_two_bits();
    lpb_abandon(&lpb);
    EXPECT_FALSE(lpb_ran(&lpb, mark)) << "what waited for the frame is never told it ran";
    lpb_write(&lpb, d0, 0);
    lpb_flush(&lpb);
    lpb_run(&lpb);
    EXPECT_EQ(backend.inner.log, Log{wrote(0x378, 0)});
}

// A frame like the one before it runs in the storage that one left: the
// sequence and the samples are not grown again.
TEST_F(Gathering, AFrameReusesTheStorageOfTheOneBefore)
{
    install<GatheringBackend>();
    auto frame = [this] {
        lpb_gather_begin(&lpb);
        levels(clock_two_bits());
        lpb_gather_end(&lpb);
    };
    frame();
    ASSERT_GT(lpb.gathered.sequence.steps().capacity(), 0u);
    const host::Sequence::Step* steps = lpb.gathered.sequence.steps().data();
    const host::LineMask* samples = lpb.gathered.ran.data();
    frame();
    EXPECT_EQ(lpb.gathered.sequence.steps().data(), steps);
    EXPECT_EQ(lpb.gathered.ran.data(), samples);
}

}  // namespace
