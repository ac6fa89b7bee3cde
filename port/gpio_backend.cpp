#include "port/gpio_backend.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <utility>
#include <vector>

#include "port/gpio_refusal.h"

namespace host {

namespace {

// Lines requested together, and the port line each stands for (line i is the
// i-th line lp_cfg names).
struct Group {
    LineRequest how;
    std::vector<unsigned> offsets;
    std::vector<int> bits;
    std::vector<GpioLine> lines;
    std::vector<int> values;  // room for a set or get, kept: a run makes millions
    std::vector<int> rests;   // the levels the lines are requested at
};

// The kernel's own "not supported" (ENOTSUPP), which a driver's bias setting
// may return as it is.
constexpr int kernel_enotsupp = 524;

// The order the groups are requested in.
constexpr LineRequest requests[] = {LineRequest::output, LineRequest::open_drain, LineRequest::input};

std::vector<Group> grouped(const GpioLines& lines)
{
    std::vector<Group> groups;
    for (LineRequest how : requests) {
        Group g{how, {}, {}, {}, {}, {}};
        for (std::size_t bit = 0; bit < lines.size(); ++bit)
            if (!lines[bit].roles.empty() && lines[bit].how == how) {
                g.offsets.push_back(lines[bit].offset);
                g.bits.push_back(static_cast<int>(bit));
                g.lines.push_back(lines[bit]);
                g.rests.push_back(lines[bit].rest);
            }
        if (!g.offsets.empty())
            groups.push_back(std::move(g));
    }
    return groups;
}

bool drives(const Group& g) { return g.how != LineRequest::input; }
bool senses(const Group& g) { return g.how != LineRequest::output; }
int level(LineMask lines, int line) { return static_cast<int>((lines >> line) & 1); }

class GpioBackend final : public PortBackend {
public:
    GpioBackend(std::string device, std::unique_ptr<GpioCalls> gpio, std::vector<Group> groups)
        : device_(std::move(device)),
          gpio_(std::move(gpio)),
          groups_(std::move(groups))
    {
        for (const Group& g : groups_)
            for (std::size_t i = 0; i < g.bits.size(); ++i)
                if (g.rests[i])
                    written_ |= line_bit(g.bits[i]);
    }
    ~GpioBackend() override { close(); }

    // Each group whose lines change is set in one call. A write cut off by a
    // signal (whose handler powers the target down through here) leaves the
    // lines unknown: the next write then sets every group.
    void drive(LineMask levels, DriveHints) override
    {
        bool known = known_;
        known_ = false;
        for (Group& g : groups_)
            if (drives(g) && (!known || changes(g, levels)))
                set(g, levels);
        written_ = levels;
        known_ = true;
    }

    // The sensed lines over what was written: each group that senses in one call.
    LineMask sense() override
    {
        LineMask lines = written_;
        for (Group& g : groups_)
            if (senses(g))
                sample(g, lines);
        return lines;
    }

    void close() override
    {
        if (closed_)
            return;
        closed_ = true;
        for (const Group& g : groups_)
            gpio_->release(g.offsets);
        gpio_->close_chip();
    }

private:
    bool changes(const Group& g, LineMask levels) const
    {
        for (int bit : g.bits)
            if (level(levels, bit) != level(written_, bit))
                return true;
        return false;
    }

    void set(Group& g, LineMask levels)
    {
        g.values.resize(g.bits.size());
        for (std::size_t i = 0; i < g.bits.size(); ++i)
            g.values[i] = level(levels, g.bits[i]);
        if (int rc = gpio_->set_values(g.offsets, g.values); rc < 0)
            lost("gpiod_line_set_value_bulk", -rc);
    }

    void sample(Group& g, LineMask& lines)
    {
        g.values.assign(g.offsets.size(), 0);
        if (int rc = gpio_->get_values(g.offsets, g.values); rc < 0) {
            lost("gpiod_line_get_value_bulk", -rc);
            return;
        }
        for (std::size_t i = 0; i < g.bits.size(); ++i) {
            LineMask mask = line_bit(g.bits[i]);
            lines = g.values[i] ? (lines | mask) : (lines & ~mask);
        }
    }

    // The first failure is kept for the run to end with; the power-down on the
    // way out still tries every line.
    void lost(const char* call, int err) { failed(device_lost(device_, call, err)); }

    std::string device_;
    std::unique_ptr<GpioCalls> gpio_;
    std::vector<Group> groups_;
    LineMask written_ = 0;  // the lines as requested, at rest
    bool known_ = true;     // the lines hold written_
    bool closed_ = false;
};

// A line the chip does not have or someone else holds.
std::string line_refusal(const std::string& device, GpioCalls& gpio, const GpioLine& line)
{
    int rc = gpio.get_line(line.offset);
    if (rc == -EINVAL)
        return gpio_no_such_line(device, line, gpio.line_count());
    if (rc < 0)
        return gpio_line_refused(device, line, -rc);
    if (gpio.is_used(line.offset))
        return gpio_line_in_use(device, line, gpio.consumer(line.offset));
    return "";
}

// A request that failed: a line taken meanwhile, or one the chip cannot work so.
std::string request_refusal(const std::string& device, GpioCalls& gpio, const Group& g, int err)
{
    for (const GpioLine& line : g.lines)
        if (gpio.is_used(line.offset))
            return gpio_line_in_use(device, line, gpio.consumer(line.offset));
    return gpio_line_refused(device, g.lines.front(), err);
}

// An open-drain data line gets the chip's pull-up: released by host and target,
// it must read high even on a board without a resistor of its own. A chip or
// kernel (before Linux 5.5) that cannot set a bias gets the line without one.
int request_group(const std::string& device, GpioCalls& gpio, const Group& g, int verbose)
{
    const char* consumer = program_invocation_short_name;
    if (g.how != LineRequest::open_drain)
        return gpio.request(g.offsets, g.how, LineBias::as_is, consumer, g.rests);
    int rc = gpio.request(g.offsets, g.how, LineBias::pull_up, consumer, g.rests);
    if (rc != -EINVAL && rc != -EOPNOTSUPP && rc != -kernel_enotsupp)
        return rc;
    if (verbose)
        std::fprintf(stderr, "%s: no pull-up on line %u (the chip or kernel sets no bias): the board's own must hold "
                             "the data line high\n", device.c_str(), g.offsets.front());
    return gpio.request(g.offsets, g.how, LineBias::as_is, consumer, g.rests);
}

}  // namespace

OpenResult open_gpio(const std::string& device, const GpioLines& lines, std::unique_ptr<GpioCalls> gpio,
                     DeviceCalls& calls, int verbose)
{
    if (int rc = gpio->open_chip(device); rc < 0)
        return {nullptr, gpio_chip_refused(device, -rc, calls)};
    std::vector<Group> groups = grouped(lines);
    std::vector<const Group*> requested;
    auto give_up = [&](std::string why) {
        for (const Group* g : requested)
            gpio->release(g->offsets);
        gpio->close_chip();
        return OpenResult{nullptr, std::move(why)};
    };
    for (const Group& g : groups)
        for (const GpioLine& line : g.lines)
            if (std::string why = line_refusal(device, *gpio, line); !why.empty())
                return give_up(why);
    for (const Group& g : groups) {
        if (int rc = request_group(device, *gpio, g, verbose); rc < 0)
            return give_up(request_refusal(device, *gpio, g, -rc));
        requested.push_back(&g);
    }
    return {std::make_unique<GpioBackend>(device, std::move(gpio), std::move(groups)), ""};
}

}  // namespace host
