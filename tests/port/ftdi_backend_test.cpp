// The FTDI backend over a fake libftdi that records the calls: how it opens (and
// why it does not), and a sequence as one write and one read, one byte behind.
#include "host/port.h"
#include "port/ftdi_backend.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/captured_stream.h"

namespace {

using host::FtdiCalls;

// A chip whose pins read back what was written, plus `inputs`, a byte every
// `byte_ns` of its clock. Opening the product `present` gives `open_status` and
// `error`; any other is not found.
class RecordingFtdi final : public FtdiCalls {
public:
    struct Log {
        std::vector<std::string> calls;
        std::vector<std::vector<std::uint8_t>> writes;
        int reads = 0;
    };
    explicit RecordingFtdi(Log& log) : log_(log) {}

    int set_interface(int interface) override { return note("interface " + std::to_string(interface)); }
    int open(int vendor, int product, const std::string& serial) override
    {
        note("open " + host::usb_id(vendor, product) + (serial.empty() ? "" : " " + serial));
        if (product != present) {
            error = host::ftdi::not_found_text;
            return host::ftdi::device_not_found;
        }
        error = open_error;
        return open_status;
    }
    int set_bitmode(std::uint8_t outputs, std::uint8_t mode) override
    {
        note("bitmode " + std::to_string(outputs) + " " + std::to_string(mode));
        if (!bitmode_fails)
            return 0;
        error = "unknown chip type";
        return -1;
    }
    int set_baudrate(int baud) override { return note("baud " + std::to_string(baud)); }
    int set_latency_timer(int ms) override { return note("latency " + std::to_string(ms)); }
    int write(const std::uint8_t* bytes, int size) override
    {
        if (unplugged) {
            error = "usb bulk write failed";
            return -1;
        }
        log_.writes.emplace_back(bytes, bytes + size);
        now_ns_ += static_cast<std::uint64_t>(size) * byte_ns;
        for (int i = 0; i < size; ++i) {
            read_back_.push_back(pins_ | inputs);
            pins_ = bytes[i];
        }
        return size;
    }
    int read(std::uint8_t* bytes, int size) override
    {
        ++log_.reads;
        if (silent)
            return 0;
        int n = std::min<int>(size, static_cast<int>(read_back_.size()));
        std::copy_n(read_back_.begin(), n, bytes);
        read_back_.erase(read_back_.begin(), read_back_.begin() + n);
        return n;
    }
    int purge() override { return note("purge"); }
    void close() override { note("close"); }
    std::string error_string() override { return error; }
    bool lets_time_pass(std::uint64_t) override { return true; }
    std::uint64_t now_ns() override { return now_ns_; }

    int present = 0x6001;
    int open_status = 0;
    std::string open_error = "all fine";
    bool bitmode_fails = false;
    std::string error;
    std::uint8_t inputs = 0;
    bool silent = false;     // sends no read-back at all
    bool unplugged = false;  // every write fails
    std::uint64_t byte_ns = 1'000;

private:
    int note(const std::string& call)
    {
        log_.calls.push_back(call);
        return 0;
    }
    Log& log_;
    std::uint8_t pins_ = 0;
    std::vector<std::uint8_t> read_back_;
    std::uint64_t now_ns_ = 0;
};

// The writes that time the chip's clock at open: at the rest levels, never more
// in flight than the chip holds.
void expect_clock_timed(const RecordingFtdi::Log& log, std::size_t from, std::uint8_t rest)
{
    std::size_t bytes = 0;
    for (std::size_t i = from; i < log.writes.size(); ++i) {
        EXPECT_LE(log.writes[i].size(), host::in_flight_room);
        for (std::uint8_t byte : log.writes[i])
            EXPECT_EQ(byte, rest);
        bytes += log.writes[i].size();
    }
    EXPECT_EQ(bytes, host::clock_check_bytes);
}

struct Refusal {
    const char* name;
    const char* port;
    int present;
    int open_status;
    const char* open_error;         // libftdi's text
    std::vector<std::string> said;  // parts of the message
};

class FtdiOpening : public testing::TestWithParam<Refusal> {};

TEST_P(FtdiOpening, SaysWhichChipWhyAndWhatToDo)
{
    const Refusal& r = GetParam();
    RecordingFtdi::Log log;
    auto calls = std::make_unique<RecordingFtdi>(log);
    calls->present = r.present;
    calls->open_status = r.open_status;
    calls->open_error = r.open_error;
    host::OpenResult result = host::open_ftdi(*host::read_ftdi_port(r.port), r.port, 0x17, std::move(calls));
    ASSERT_EQ(result.backend, nullptr);
    for (const std::string& part : r.said)
        EXPECT_NE(result.refusal.find(part), std::string::npos) << result.refusal << "\nlacks: " << part;
}

const std::string rule_6010 =
    "SUBSYSTEM==\"usb\", ATTRS{idVendor}==\"0403\", ATTRS{idProduct}==\"6010\", MODE=\"0660\", GROUP=\"plugdev\"";

// The statuses and texts are libftdi's (ftdi_usb_open_desc, ftdi_usb_open_dev).
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Refusals, FtdiOpening,
    testing::Values(
        Refusal{"none_found", "ftdi", 0, 0, "", {"no FTDI chip found", "0403:6001, 0403:6010, 0403:6014", "lsusb"}},
        Refusal{"named_one_absent", "ftdi:0403:6015:A1B2", 0, 0, "", {"0403:6015 serial A1B2", "lsusb"}},
        Refusal{"device_node_not_ours", "ftdi", 0x6010, host::ftdi::open_failed, "usb_open() failed",
                {"0403:6010", "no permission", "usb_open() failed", rule_6010, "/etc/udev/rules.d/"}},
        Refusal{"driver_not_detachable", "ftdi", 0x6010, host::ftdi::no_permission,
                "inappropriate permissions on device!", {"no permission", rule_6010}},
        Refusal{"held", "ftdi:0403:6001", 0x6001, host::ftdi::claim_failed,
                "unable to claim usb device. Make sure the default FTDI driver is not in use",
                {"held by another program", "ftdi_sio", "unable to claim", "/dev/ttyUSB"}},
        Refusal{"configuration_refused", "ftdi:0403:6001", 0x6001, host::ftdi::device_not_found,
                "unable to set usb configuration. Make sure the default FTDI driver is not in use",
                {"held by another program", "unable to set usb configuration"}}),
    [](const testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });
// clang-format on

TEST(FtdiOpen, SetsTheInterfaceFirstAndSaysUnderVThatFtdiSioIsDetached)
{
    RecordingFtdi::Log log;
    support::CapturedStream err(stderr);
    host::OpenResult result = host::open_ftdi(*host::read_ftdi_port("ftdi:0403:6001:B"), "ftdi:0403:6001:B", 0x17,
                                              std::make_unique<RecordingFtdi>(log), 0, 1);
    std::string said = err.text();
    ASSERT_NE(result.backend, nullptr);
    // The rate before the mode: libftdi would multiply it by 4 after.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"interface 2", "open 0403:6001", "baud 62500", "bitmode 23 4",
                                                   "latency 1", "purge"}));
    EXPECT_NE(said.find("ftdi_sio"), std::string::npos) << said;
    EXPECT_NE(said.find("clocks a byte every 1000 ns at most at 62500 baud"), std::string::npos) << said;
    expect_clock_timed(log, 0, 0x00);
}

// Inverted outputs are latched at their off level while every pin is still an
// input; then the outputs are driven from the latch.
TEST(FtdiOpen, LatchesTheRestLevelsBeforeDrivingTheOutputs)
{
    RecordingFtdi::Log log;
    host::OpenResult result =
        host::open_ftdi(*host::read_ftdi_port("ftdi"), "ftdi", 0x17, std::make_unique<RecordingFtdi>(log), 0x02);
    ASSERT_NE(result.backend, nullptr) << result.refusal;
    EXPECT_EQ(log.calls, (std::vector<std::string>{"open 0403:6001", "baud 62500", "bitmode 0 4", "bitmode 23 4",
                                                   "latency 1", "purge"}));
    ASSERT_FALSE(log.writes.empty());
    EXPECT_EQ(log.writes[0], (std::vector<std::uint8_t>{0x02}));
    expect_clock_timed(log, 1, 0x02);
}

TEST(FtdiOpen, AChipWithoutBitBangIsClosedAgainAndSaysSo)
{
    RecordingFtdi::Log log;
    auto calls = std::make_unique<RecordingFtdi>(log);
    calls->bitmode_fails = true;
    host::OpenResult result = host::open_ftdi(*host::read_ftdi_port("ftdi"), "ftdi", 0x17, std::move(calls));
    ASSERT_EQ(result.backend, nullptr);
    EXPECT_NE(result.refusal.find("cannot be put into synchronous bit-bang mode: unknown chip type"), std::string::npos)
        << result.refusal;
    EXPECT_EQ(log.calls.back(), "close");
}

TEST(FtdiPortText, ReadsEveryForm)
{
    EXPECT_EQ(host::read_ftdi_port("ftdi")->products.size(), 3u);
    host::FtdiPort named = *host::read_ftdi_port("ftdi:403:6010:FT1234:B");
    EXPECT_EQ(named, (host::FtdiPort{0x403, {0x6010}, "FT1234", 2}));
    EXPECT_EQ(host::read_ftdi_port("ftdi:A")->interface, 1);
    for (const char* bad : {"ftdi:", "ftdi:0403", "ftdi:0403:zz", "ftdi:0403:6001:", "ftdix", "ftdi:1:2:3:4:5"})
        EXPECT_FALSE(host::read_ftdi_port(bad)) << bad;
}

struct Closing {
    const char* name;
    std::uint8_t outputs, rest;  // rest: the outputs' off levels
    std::vector<std::string> calls;
};

void PrintTo(const Closing& c, std::ostream* os) { *os << c.name; }

class FtdiClose : public testing::TestWithParam<Closing> {};

// The chip is left in bit-bang mode with the target off, never reset to serial
// mode (where TXD, DTR# and RTS# idle high): every output goes to its off level
// and is clocked out (its sample read back), then the outputs whose off level is
// high become inputs, which the chip pulls up; one whose off level is low stays
// driven, as the pull-up would switch it on.
TEST_P(FtdiClose, LeavesTheOutputsAtTheirOffLevels)
{
    const Closing& c = GetParam();
    RecordingFtdi::Log log;
    host::OpenResult opened =
        host::open_ftdi(*host::read_ftdi_port("ftdi"), "ftdi", c.outputs, std::make_unique<RecordingFtdi>(log), c.rest);
    ASSERT_NE(opened.backend, nullptr) << opened.refusal;
    opened.backend->drive(0x17, {});  // everything on
    log = {};
    opened.backend->close();
    EXPECT_EQ(log.writes, (std::vector<std::vector<std::uint8_t>>{{c.rest}}));
    EXPECT_GE(log.reads, 1);
    EXPECT_EQ(log.calls, c.calls);
    opened.backend->close();
    EXPECT_EQ(log.calls, c.calls) << "closed once";
}

INSTANTIATE_TEST_SUITE_P(Wirings, FtdiClose,
                         testing::Values(Closing{"high_active", 0x17, 0x00, {"bitmode 23 4", "close"}},
                                         Closing{"supply_inverted", 0x17, 0x01, {"bitmode 22 4", "close"}},
                                         Closing{"all_inverted", 0x17, 0x17, {"bitmode 0 4", "close"}}),
                         [](const testing::TestParamInfo<Closing>& info) { return std::string(info.param.name); });

// An adapter pulled out takes no more writes: the handle is still closed, and
// the run ends as it was going to.
TEST(FtdiClose, AnUnpluggedChipIsStillClosed)
{
    RecordingFtdi::Log log;
    auto owned = std::make_unique<RecordingFtdi>(log);
    owned->unplugged = true;
    host::FtdiBackend backend(std::move(owned), "test chip");
    backend.close();
    EXPECT_EQ(log.calls, (std::vector<std::string>{"close"}));
}

// A sequence is one write and one read; each sample is the state after the
// write before it, read back with the next byte; a short wait is the state held.
TEST(FtdiRun, OneWriteOneReadSamplesOneByteBehind)
{
    RecordingFtdi::Log log;
    auto owned = std::make_unique<RecordingFtdi>(log);
    owned->inputs = 0x08;
    host::FtdiBackend backend(std::move(owned), "test chip");
    host::Sequence sequence;
    sequence.drive(0x04);
    int first = sequence.sample();
    sequence.drive(0x00);
    sequence.wait(host::Sequence::Step::Kind::wait, 25);  // 2.5 us: three bytes held
    int second = sequence.sample();
    host::Samples samples;
    backend.run(sequence, samples, {}, 0);
    EXPECT_EQ(log.writes, (std::vector<std::vector<std::uint8_t>>{{0x04, 0x00, 0x00, 0x00, 0x00, 0x00}}));
    EXPECT_EQ(log.reads, 1);
    EXPECT_EQ(samples[static_cast<std::size_t>(first)], 0x0Cu);
    EXPECT_EQ(samples[static_cast<std::size_t>(second)], 0x08u);
    EXPECT_EQ(backend.counts().transfers, 2u);
}

// A long wait is the host's between two writes; no more bytes are in flight
// than the chip's smaller buffer holds.
TEST(FtdiRun, LongWaitsSplitTheWriteAndTheBufferBoundsIt)
{
    RecordingFtdi::Log log;
    host::FtdiBackend backend(std::make_unique<RecordingFtdi>(log), "test chip");
    host::Sequence sequence;
    sequence.drive(1);
    sequence.wait(host::Sequence::Step::Kind::wait_ms, 15);
    for (int i = 0; i < 300; ++i)
        sequence.drive(static_cast<std::uint8_t>(i));
    sequence.sample();
    host::Samples samples;
    backend.run(sequence, samples, {}, 0);
    std::vector<std::size_t> sizes;
    for (const auto& write : log.writes)
        sizes.push_back(write.size());
    EXPECT_EQ(sizes, (std::vector<std::size_t>{1, 127, 128, 46}));
    EXPECT_EQ(log.reads, 3);
}

// A chip that stops sending its samples fails the run (which then powers the
// target down) instead of being waited for for ever.
TEST(FtdiRun, AChipThatSendsNothingBackFailsTheRun)
{
    RecordingFtdi::Log log;
    auto owned = std::make_unique<RecordingFtdi>(log);
    owned->silent = true;
    host::FtdiBackend backend(std::move(owned), "test chip");
    host::Sequence sequence;
    sequence.drive(1);
    sequence.sample();
    host::Samples samples;
    backend.run(sequence, samples, {}, 0);
    ASSERT_NE(backend.failure(), nullptr);
    EXPECT_EQ(backend.failure()->status, 1);
    EXPECT_EQ(backend.failure()->message.rfind("test chip: the chip sent back 0 of 2 samples and then nothing for a "
                                               "second",
                                               0),
              0u)
        << backend.failure()->message;
}

}  // namespace
