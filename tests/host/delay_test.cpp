#include "host/delay.h"

#include <gtest/gtest.h>

#include <memory>

#include "host/real_time.h"
#include "support/captured_stream.h"
#include "support/recording_backend.h"

namespace {

using support::RecordingBackend;

class DelayTest : public testing::Test {
protected:
    void SetUp() override
    {
        auto owned = std::make_unique<RecordingBackend>();
        backend = owned.get();
        port.install(std::move(owned));
    }
    // Fixes the processor class and loop count as the first usleep would.
    void machine(int cpu, int cfg_loop)
    {
        port.loop.ucpu = static_cast<std::int16_t>(cpu);
        port.loop.asked = static_cast<std::int16_t>(cfg_loop);
        host::set_loopcnt(port.loop, port.verbose);
    }
    host::Port port;
    RecordingBackend* backend = nullptr;
};

TEST_F(DelayTest, LoopCountFromConfigurationOrProcessor)
{
    struct Row {
        int cpu, cfg, want;
    };
    for (Row r : {Row{486, -1, 12}, Row{386, -1, 0}, Row{486, 0, 0}, Row{386, 0, 0}, Row{86, 7, 7}}) {
        machine(r.cpu, r.cfg);
        EXPECT_EQ(port.loop.loopcnt, r.want) << r.cpu << " " << r.cfg;
    }
}

TEST_F(DelayTest, PassesPerLoopCount)
{
    struct Row {
        unsigned loop, passes;
    };
    for (Row r : {Row{0, 0}, Row{1, 1}, Row{2, 1}, Row{3, 2}, Row{12, 11}}) {
        port.loop.loopcnt = static_cast<std::uint16_t>(r.loop);
        host::DelayStats ran = host::sleep100ns(port, 100);
        EXPECT_EQ(ran.passes, r.passes) << r.loop;
        EXPECT_EQ(ran.steps, r.passes * 99) << r.loop;
    }
}

TEST_F(DelayTest, ShortArgumentsRunNoStep)
{
    port.loop.loopcnt = 12;
    for (unsigned u : {0u, 1u}) {
        EXPECT_EQ(host::sleep100ns(port, u).steps, 0u) << u;
    }
}

TEST_F(DelayTest, EveryBusyWaitReportsItsNominalLength)
{
    port.loop.loopcnt = 0;
    host::sleep100ns(port, 250);
    EXPECT_EQ(backend->busy_ns, std::vector<std::uint64_t>{25000});
}

TEST_F(DelayTest, VirtualClockSkipsTheLoop)
{
    backend->spend_busy_waits = false;
    port.loop.loopcnt = 12;
    EXPECT_EQ(host::sleep100ns(port, 10000).passes, 0u);
    EXPECT_EQ(backend->busy_ns, std::vector<std::uint64_t>{1000000});
}

// How usleep splits a wait: busy loops of a nominal length, or millisecond waits.
struct UsleepCase {
    int cpu;
    unsigned long usec;
    std::vector<std::uint64_t> busy_ns;
    std::vector<unsigned> ms;
};

TEST_F(DelayTest, UsleepChoosesTheWait)
{
    const std::vector<std::uint64_t> ten_of_49999(10, 49999ull * 100);
    const UsleepCase cases[] = {
        {486, 49999, ten_of_49999, {}}, {486, 50000, {}, {50}},   {386, 1999, {1999ull * 1000}, {}},
        {386, 2000, {}, {2}},           {486, 200000, {}, {200}}, {486, 100000, {}, {100}},
        {486, 10000000, {}, {5000}},    {386, 0, {0}, {}},
    };
    for (const UsleepCase& c : cases) {
        machine(c.cpu, 0);
        backend->busy_ns.clear();
        backend->ms_waits.clear();
        host::usleep(port, c.usec);
        EXPECT_EQ(backend->busy_ns, c.busy_ns) << c.cpu << " " << c.usec;
        EXPECT_EQ(backend->ms_waits, c.ms) << c.cpu << " " << c.usec;
    }
}

TEST_F(DelayTest, FirstUsleepDetectsOnceAndFixesLoopCount)
{
    port.verbose = 1;
    support::CapturedStream captured_err(stderr);
    host::usleep(port, 10);
    host::usleep(port, 10);
    EXPECT_EQ(captured_err.text(), "detected cpu>=80486\n");
    EXPECT_EQ(port.loop.ucpu, 486);
    EXPECT_EQ(port.loop.loopcnt, 12);
}

TEST_F(DelayTest, TracesUnderVerbosity)
{
    port.loop.ucpu = 486;
    port.verbose = 3;
    support::CapturedStream captured_out(stdout);
    support::CapturedStream captured_err(stderr);
    host::usleep(port, 60000);
    host::sleep100ns(port, 5);
    EXPECT_EQ(captured_err.text(), "usleep=60000 delay(60)..\n");
    EXPECT_EQ(captured_out.text(), " {sleep 500ns 0} ");
}

// On real hardware a wait lasts at least its nominal time, whatever the loop count
// (here 0 and 12, both far too short for this machine). Only the lower bound is
// checked: a loaded machine may make any wait longer.
TEST(RealWaits, NeverEndBeforeTheirNominalTime)
{
    struct Row {
        const char* what;
        int loop;
        void (*wait)(host::Port&);
        std::uint64_t at_least_ns;
    };
    const Row rows[] = {
        {"sleep100ns(15000), no loop", 0, [](host::Port& port) { host::sleep100ns(port, 15000); }, 1'500'000},
        {"sleep100ns(2)", 12, [](host::Port& port) { host::sleep100ns(port, 2); }, 200},
        {"usleep(15000), the default loop", -1, [](host::Port& port) { host::usleep(port, 15000); }, 15'000'000},
        {"usleep(60000), a millisecond wait", 0, [](host::Port& port) { host::usleep(port, 60000); }, 60'000'000},
        {"delay_ms(3)", 0, [](host::Port& port) { host::delay_ms(port, 3); }, 3'000'000},
        {"sleep_seconds(1)", 0, [](host::Port& port) { host::sleep_seconds(port, 1); }, 1'000'000'000},
    };
    for (const Row& r : rows) {
        host::Port port;
        port.loop.ucpu = 486;
        port.loop.asked = static_cast<std::int16_t>(r.loop);
        host::set_loopcnt(port.loop, port.verbose);
        std::uint64_t start = host::monotonic_ns();
        r.wait(port);
        EXPECT_GE(host::monotonic_ns() - start, r.at_least_ns) << r.what;
    }
}

TEST_F(DelayTest, LongWaitsGoToTheBackend)
{
    host::delay_ms(port, 7);
    host::sleep_seconds(port, 2);
    EXPECT_EQ(backend->ms_waits, std::vector<unsigned>{7});
    EXPECT_EQ(backend->s_waits, std::vector<unsigned>{2});
}

}  // namespace
