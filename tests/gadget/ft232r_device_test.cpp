// The FT232R that ft232r_gadget puts on the bus, driven by the control requests
// and bulk packets that ftdi_sio and libftdi send it.
#include "gadget/ft232r_device.h"

#include <gtest/gtest.h>

#include <string>

#include "gadget/ftdi_requests.h"
#include "support/board_host.h"

namespace {

using gadget::Ft232rDevice;
using gadget::Setup;

constexpr std::uint8_t vendor_out = 0x40, vendor_in = 0xC0;

Setup out(std::uint8_t request, std::uint16_t value, std::uint16_t index = 0)
{
    return {vendor_out, request, value, index, 0};
}

Setup in(std::uint8_t request, std::uint16_t length, std::uint16_t index = 0)
{
    return {vendor_in, request, 0, index, length};
}

TEST(Ft232rDivisor, GivesTheRateTheDriversAskedFor)
{
    struct Row {
        std::uint16_t value, index;
        std::uint32_t rate;
    };
    const Row rows[] = {
        {0x0000, 0, 3'000'000},                       // the two special cases
        {0x0001, 0, 2'000'000},    {12, 0, 250'000},  // libftdi's 62500 in bit-bang mode, times 4
        {0x4138, 0, 9'600},                           // 312.5
        {26, 0, 115'385},                             // 115200, the nearest the chip has
        {0xC000 | 10, 0, 296'296},                    // 10.125: code 3 is an eighth
        {10, 1, 289'157},                             // 10.375: code 4 needs the index bit
        {0x8000 | 10, 1, 279'070},                    // 10.75: code 6 is six eighths
    };
    for (const Row& r : rows)
        EXPECT_EQ(gadget::divisor_rate(r.value, r.index), r.rate) << r.value << " " << r.index;
}

// FT232R pins D0-D7 as lp_cfg numbers them.
sim::HostSetup bit_bang_host()
{
    sim::HostSetup h;
    h.power = 40;   // TXD
    h.clock = 42;   // RTS
    h.data_f = 43;  // CTS
    h.data = 44;    // DTR
    return h;
}

class Ft232rDeviceTest : public testing::Test {
protected:
    Ft232rDevice& bit_bang()
    {
        device = std::make_unique<Ft232rDevice>(f.open("chip = none\n", bit_bang_host()), false, 0);
        device->control(out(gadget::request::set_bitmode, 0x0415));  // D0, D2, D4 out, synchronous
        return *device;
    }
    Ft232rDevice& serial(const std::string& serial_in = "")
    {
        f.dir.write("rx.bin", serial_in);
        device = std::make_unique<Ft232rDevice>(
            *sim::open_board(f.dir.file("board"), support::serial_host(), support::serial_base), true,
            support::serial_base);
        return *device;
    }
    void SetUp() override { f.dir.write("board", "chip = none\nserial_in = rx.bin\n"); }

    support::BoardFixture f;
    std::unique_ptr<Ft232rDevice> device;
};

TEST_F(Ft232rDeviceTest, SendsEachBytesSampleBehindTheTwoStatusBytes)
{
    Ft232rDevice& d = bit_bang();
    const std::uint8_t bytes[] = {0x11, 0x01, 0x10};
    sim::BoardTime before = d.now();
    d.take_out(bytes, sizeof bytes);
    std::vector<std::uint8_t> packet = d.in_packet();
    ASSERT_EQ(packet.size(), 2u + sizeof bytes);
    EXPECT_EQ(packet[0] & 0x0F, 0x01);
    EXPECT_EQ(packet[1], gadget::line_status_idle);
    // Each sample shows the pins before its byte: the one before, here.
    EXPECT_EQ(packet[3] & 0x15, 0x11);
    EXPECT_EQ(packet[4] & 0x15, 0x01);
    EXPECT_GT(d.now(), before);
    EXPECT_TRUE(d.in_packet().size() == 2 && !d.in_flight());  // then the status alone
}

TEST_F(Ft232rDeviceTest, APacketCarriesAtMost62SamplesAndTheBufferTakes128Bytes)
{
    Ft232rDevice& d = bit_bang();
    EXPECT_EQ(d.room(), 128u);
    std::vector<std::uint8_t> bytes(100, 0x01);
    d.take_out(bytes.data(), bytes.size());
    EXPECT_TRUE(d.full_packet_waiting());
    EXPECT_EQ(d.in_packet().size(), 64u);
    EXPECT_EQ(d.in_packet().size(), 2u + 38u);
    EXPECT_EQ(d.counts().in_packets, 2u);
    EXPECT_EQ(d.counts().in_short, 1u);
}

TEST_F(Ft232rDeviceTest, AnswersWhatTheDriversAskAtProbeAndOpen)
{
    Ft232rDevice& d = bit_bang();
    EXPECT_FALSE(d.control(out(gadget::request::set_latency_timer, 1)).stall);
    EXPECT_EQ(d.control(in(gadget::request::get_latency_timer, 1)).data, std::vector<std::uint8_t>{1});
    EXPECT_EQ(d.control(in(gadget::request::read_eeprom, 2, 0x0A)).data, (std::vector<std::uint8_t>{0, 0}));
    EXPECT_EQ(d.control(in(gadget::request::get_modem_status, 1)).data.size(), 1u);  // cut to what was asked
    EXPECT_TRUE(d.control(in(0x55, 1)).stall);
    EXPECT_TRUE(d.control({0x80, 0x00, 0, 0, 2}).stall);  // a standard request is not the chip's
    const std::uint8_t byte = 0x01;
    d.take_out(&byte, 1);
    d.control(out(gadget::request::reset, gadget::purge_to_host));
    EXPECT_EQ(d.in_packet().size(), 2u);
}

// uniprogIV: supply and MCLR on TxD, data on DTR, clock on RTS.
TEST_F(Ft232rDeviceTest, InSerialModeTheModemLinesAndTheBreakDriveTheBoard)
{
    Ft232rDevice& d = serial();
    const sim::Lines& lines = d.board().lines();
    EXPECT_FALSE(lines.data || lines.clock || lines.power);
    d.control(out(gadget::request::modem_ctrl, 0x0101));  // DTR on
    EXPECT_TRUE(lines.data);
    EXPECT_FALSE(lines.clock);
    d.control(out(gadget::request::modem_ctrl, 0x0202));  // RTS on, DTR as it was
    EXPECT_TRUE(lines.data && lines.clock);
    d.control(out(gadget::request::set_data, 0x0008 | gadget::data_break));
    EXPECT_TRUE(lines.power);
    d.control(out(gadget::request::set_data, 0x0008));
    EXPECT_FALSE(lines.power);
}

TEST_F(Ft232rDeviceTest, InSerialModeWhatTheTargetSendsArrivesAtTheRateSet)
{
    Ft232rDevice& d = serial("hello");
    d.control(out(gadget::request::set_baud_rate, 0x4138));  // 9600
    d.catch_up(d.now() + 2'500'000);                         // two frames and a bit
    std::vector<std::uint8_t> packet = d.in_packet();
    EXPECT_EQ(std::string(packet.begin() + 2, packet.end()), "he");
    d.catch_up(d.now() + 10'000'000);
    packet = d.in_packet();
    EXPECT_EQ(std::string(packet.begin() + 2, packet.end()), "llo");
}

}  // namespace
