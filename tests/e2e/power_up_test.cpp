// Every program powers the PIC up the same way: the board's trace shows each
// power-up's order of line changes and its waits, and those of lorrix and tavrel
// (whose load restarts the pass-through loader) are held against cobrin's.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "support/hex_record.h"
#include "support/parallel_board.h"
#include "support/run_program.h"
#include "support/scratch_dir.h"
#include "support/vcd_reader.h"

namespace {

using support::RunResult;
using support::ScratchDir;

// One line change, its time from the moment the supply was switched off.
struct Change {
    long long after_ns;
    std::string line;
    int level;
    bool operator==(const Change&) const = default;
};

struct PowerUp {
    std::vector<Change> changes;  // from the supply's fall until supply and MCLR are both up
    long long hold_ns = 0;        // both up before any line moves again
};

const char* const driven[] = {"power", "mclr", "clock", "data"};

// The changes of the driven lines, in time order (a stable sort keeps those of one
// moment in the order the trace lists the lines).
std::vector<std::tuple<long long, std::string, int>> timeline(const support::VcdChanges& vcd)
{
    std::vector<std::tuple<long long, std::string, int>> all;
    for (const char* line : driven)
        if (auto it = vcd.find(line); it != vcd.end())
            for (auto [t, level] : it->second)
                all.emplace_back(t, line, level);
    std::stable_sort(all.begin(), all.end(),
                     [](const auto& a, const auto& b) { return std::get<0>(a) < std::get<0>(b); });
    return all;
}

// The power-ups that follow a supply that was on: from its fall, every change up
// to the moment supply and MCLR are both up, and how long they then stay alone.
std::vector<PowerUp> power_ups(const std::string& trace)
{
    auto all = timeline(support::read_vcd(trace));
    std::vector<PowerUp> found;
    for (std::size_t fall = 0; fall < all.size(); ++fall) {
        auto [t0, line, level] = all[fall];
        if (line != "power" || level != 0 || t0 == 0)
            continue;
        std::size_t first = fall;
        while (first > 0 && std::get<0>(all[first - 1]) == t0)
            --first;
        PowerUp up;
        std::size_t i = first;
        bool powered = false, at_vpp = false;
        for (; i < all.size(); ++i) {
            auto [t, name, to] = all[i];
            up.changes.push_back({t - t0, name, to});
            powered = name == "power" ? to == 1 : powered;
            at_vpp = name == "mclr" ? to == 1 : at_vpp;
            if (powered && at_vpp)
                break;
        }
        if (i + 1 >= all.size())
            continue;
        up.hold_ns = std::get<0>(all[i + 1]) - std::get<0>(all[i]);
        found.push_back(up);
    }
    return found;
}

// The order the PIC needs, and the least each wait may be: supply and MCLR off,
// clock high and data low, for 200 ms; supply on with the clock low; 2 s for the
// capacitor and MCLR low 50 ms more; then MCLR up. (Data was high and MCLR up in
// the chip detection before.)
void expect_the_needed_order(const PowerUp& up)
{
    std::vector<std::pair<std::string, int>> order;
    for (const Change& c : up.changes)
        order.emplace_back(c.line, c.level);
    std::vector<std::pair<std::string, int>> want = {{"power", 0}, {"mclr", 0},  {"clock", 1}, {"data", 0},
                                                     {"power", 1}, {"clock", 0}, {"mclr", 1}};
    EXPECT_EQ(order, want);
    if (up.changes.size() != want.size())
        return;
    EXPECT_GE(up.changes[4].after_ns, 200'000'000);
    EXPECT_GE(up.changes[6].after_ns - up.changes[4].after_ns, 2'050'000'000);
    EXPECT_GE(up.hold_ns, 100'000);  // clock and data low once Vpp is there
}

// The same changes in the same order, each within a few port accesses of the
// other's time: what led up to the power-up may take an access more or less.
void expect_like(const PowerUp& up, const PowerUp& model)
{
    ASSERT_EQ(up.changes.size(), model.changes.size());
    for (std::size_t i = 0; i < up.changes.size(); ++i) {
        const Change& a = up.changes[i];
        const Change& b = model.changes[i];
        EXPECT_EQ(a.line + "=" + std::to_string(a.level), b.line + "=" + std::to_string(b.level)) << "change " << i;
        EXPECT_NEAR(static_cast<double>(a.after_ns), static_cast<double>(b.after_ns), 10'000) << "change " << i;
    }
}

struct TracedRun {
    const char* name;
    const char* exe;
    const char* program;
    std::vector<std::string> args;
};

void PrintTo(const TracedRun& r, std::ostream* os) { *os << r.name; }

class PowerUps : public testing::TestWithParam<TracedRun> {
public:
    // The power-ups after the self-test's, on a PIC running the pass-through loader.
    static std::vector<PowerUp> traced(const char* exe, const char* program, std::vector<std::string> args,
                                       const std::string& board_times = "")
    {
        ScratchDir dir;
        dir.write("lp_cfg", support::parallel_lp_cfg + board_times);
        dir.write("board", "chip = passthrough\nimage = pic.img\neeprom_image = ee.img\ntrace = lines.vcd\n");
        dir.write("ee.img", std::string(2048, '\0'));
        dir.write("f.hex", support::hex_record(4, 0, 0, "01020304") + ":00000001FF\n");
        RunResult r = support::run_program({exe, program, std::move(args), dir.path(), ""});
        EXPECT_EQ(r.status, 0) << r.err;
        return power_ups(dir.file("lines.vcd"));
    }
};

TEST_P(PowerUps, AreCobrinsOrderAndWaits)
{
    std::vector<PowerUp> cobrin = traced(COBRIN_EXE, "cobrin", {"-Q"});
    // A chip without a device ID answers neither read: the ID is read Vpp
    // first in the self-test's power-up, then supply first, then the chip is
    // reset for the work.
    ASSERT_EQ(cobrin.size(), 2u) << "the supply-first device ID read's and the reset's";
    expect_the_needed_order(cobrin[0]);
    expect_the_needed_order(cobrin[1]);
    const TracedRun& run = GetParam();
    std::vector<PowerUp> ups = traced(run.exe, run.program, run.args);
    ASSERT_GE(ups.size(), 1u) << "no power-up for the device ID";
    for (const PowerUp& up : ups) {
        expect_like(up, cobrin[0]);
        EXPECT_GE(up.hold_ns, cobrin[1].hold_ns);
    }
}

// A board's own times from lp_cfg: the supply off and the capacitor's charge
// as long as it says, the chip's own holds as before.
TEST(BoardTimes, SetThePowerUpsWaits)
{
    std::vector<PowerUp> ups = PowerUps::traced(COBRIN_EXE, "cobrin", {"-Q"}, "power_off_ms = 20\ncharge_ms = 50\n");
    ASSERT_EQ(ups.size(), 2u) << "the supply-first device ID read's and the reset's";
    for (const PowerUp& up : ups) {
        ASSERT_EQ(up.changes.size(), 7u);
        EXPECT_GE(up.changes[4].after_ns, 20'000'000);
        EXPECT_LT(up.changes[4].after_ns, 25'000'000);
        const long long charged = up.changes[6].after_ns - up.changes[4].after_ns;
        EXPECT_GE(charged, 100'000'000) << "50 ms of charge and the 50 ms reset hold";
        EXPECT_LT(charged, 110'000'000);
        EXPECT_GE(up.hold_ns, 100'000);
    }
}

const TracedRun runs[] = {
    {"lorrix_fuses", LORRIX_EXE, "lorrix", {"-f", "-y"}},
    {"tavrel_load", TAVREL_EXE, "tavrel", {"-x", "f.hex"}},
};

INSTANTIATE_TEST_SUITE_P(Programs, PowerUps, testing::ValuesIn(runs),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
