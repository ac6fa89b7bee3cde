// The bus timing a simulated 24Cxx holds its master to: each minimum met to the
// nanosecond is enough, one nanosecond less and the edge is not seen.
#include "sim/eeprom24.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sim {
namespace {

constexpr BoardTime ms = 1'000'000;

// A master that holds every phase exactly as long as it is given, so that one
// minimum at a time can be missed. SDA changes in the middle of SCL's low phase.
class PhasedMaster {
public:
    PhasedMaster(Chip& chip, const I2cMinimums& phases) : chip_(chip), p_(phases)
    {
        Pins on = pins_;
        on.power = true;
        change(on);
    }

    void wait(BoardTime ns)
    {
        t_ += ns;
        chip_.time_passed(t_);
    }

    // From SCL low: SCL rises with SDA low, and SDA rises a stop setup later.
    void stop()
    {
        rise_with(false);
        set_sda(true, p_.stop_setup);
        stopped_ = t_;
    }

    // From SCL low, SDA falls a START setup after SCL rose; after a STOP, the bus
    // free time after it (SCL has then been high longer than any setup). SCL
    // falls after the hold.
    void start()
    {
        if (!pins_.clock)
            rise_with(true);
        const BoardTime at = stopped_ ? *stopped_ + p_.bus_free : t_ + p_.start_setup;
        stopped_.reset();
        set_sda(false, at - t_);
        set_scl(false, p_.start_hold);
    }

    bool send(std::uint8_t byte)
    {
        for (int bit = 7; bit >= 0; --bit)
            pulse((byte >> bit) & 1);
        return !pulse(true);
    }

    std::uint8_t receive(bool ack)
    {
        std::uint8_t byte = 0;
        for (int bit = 7; bit >= 0; --bit)
            byte = static_cast<std::uint8_t>((byte << 1) | pulse(true));
        pulse(!ack);
        return byte;
    }

    // One clock pulse from SCL low, SDA set halfway through the low phase; the
    // wire level while SCL is high.
    bool pulse(bool sda)
    {
        rise_with(sda);
        const bool wire = pins_.data;
        set_scl(false, p_.high);
        return wire;
    }

    // A pulse of its own lengths, for glitches.
    void pulse(bool sda, BoardTime low, BoardTime high)
    {
        set_sda(sda, low / 2);
        set_scl(true, low - low / 2);
        set_scl(false, high);
    }

private:
    void rise_with(bool sda)
    {
        set_sda(sda, p_.low / 2);
        set_scl(true, p_.low - p_.low / 2);
    }

    void set_scl(bool scl, BoardTime after)
    {
        wait(after);
        Pins next = pins_;
        next.clock = scl;
        change(next);
    }

    void set_sda(bool sda, BoardTime after)
    {
        wait(after);
        host_sda_ = sda;
        change(pins_);
    }

    // The wire is the AND of both drivers; a change of the chip's pull is a change too.
    void change(Pins next)
    {
        for (int settle = 0; settle < 4; ++settle) {
            next.data = host_sda_ && !chip_.pulls_data_low();
            if (next == pins_)
                return;
            const Pins before = pins_;
            pins_ = next;
            chip_.lines_changed(before, next, t_);
        }
    }

    Chip& chip_;
    I2cMinimums p_;
    Pins pins_;
    bool host_sda_ = true;
    BoardTime t_ = 1 * ms;
    std::optional<BoardTime> stopped_;
};

// A byte write of 0x5A to 0x10, then a random read of it: every kind of phase
// and condition the host's transfers use.
std::uint8_t write_then_read_back(EepromConfig config, const I2cMinimums& phases)
{
    std::vector<std::uint8_t> image(eeprom_image_size(config.variant), 0xFF);
    Eeprom24 chip(config, image, nullptr);
    PhasedMaster m(chip, phases);
    m.stop();
    m.start();
    m.send(0xA0);
    m.send(0x10);
    m.send(0x5A);
    m.stop();
    m.wait(10 * ms);
    m.start();
    m.send(0xA0);
    m.send(0x10);
    m.start();  // repeated: its setup follows the acknowledge clock
    m.send(0xA1);
    const std::uint8_t got = m.receive(false);
    m.stop();
    return got;
}

struct MinimumCase {
    const char* name;
    BoardTime I2cMinimums::*phase;
};

constexpr MinimumCase minimum_cases[] = {
    {"scl_high", &I2cMinimums::high},           {"scl_low", &I2cMinimums::low},
    {"start_setup", &I2cMinimums::start_setup}, {"start_hold", &I2cMinimums::start_hold},
    {"stop_setup", &I2cMinimums::stop_setup},   {"bus_free", &I2cMinimums::bus_free},
};

class BusMinimum : public testing::TestWithParam<std::tuple<I2cSpeed, MinimumCase>> {};

TEST_P(BusMinimum, MetIsEnoughAndOneNanosecondLessLosesTheTransfer)
{
    const auto [speed, c] = GetParam();
    EepromConfig config;
    config.bus_speed = speed;
    I2cMinimums phases = i2c_minimums(speed);
    EXPECT_EQ(write_then_read_back(config, phases), 0x5A) << "every phase at its minimum";
    phases.*c.phase -= 1;
    EXPECT_NE(write_then_read_back(config, phases), 0x5A) << c.name << " 1 ns short";
}

INSTANTIATE_TEST_SUITE_P(Speeds, BusMinimum,
                         testing::Combine(testing::Values(I2cSpeed::khz100, I2cSpeed::khz400),
                                          testing::ValuesIn(minimum_cases)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) == I2cSpeed::khz100 ? "khz100_" : "khz400_") +
                                    std::get<1>(info.param).name;
                         });

// The data sheets' numbers, in ns: the longest of the makes for each.
TEST(BusMinimums, AsTheDataSheetsGiveThem)
{
    const I2cMinimums& slow = i2c_minimums(I2cSpeed::khz100);
    const I2cMinimums& fast = i2c_minimums(I2cSpeed::khz400);
    EXPECT_EQ(std::vector<BoardTime>(
                  {slow.high, slow.low, slow.start_setup, slow.start_hold, slow.stop_setup, slow.bus_free}),
              std::vector<BoardTime>({4000, 4700, 4700, 4000, 4700, 4700}));
    EXPECT_EQ(std::vector<BoardTime>(
                  {fast.high, fast.low, fast.start_setup, fast.start_hold, fast.stop_setup, fast.bus_free}),
              std::vector<BoardTime>({600, 1300, 600, 600, 600, 1300}));
}

// A pulse that misses a minimum is no clock at all: the bits around it make the
// byte as if it had not been there. An untimed bus counts it as a bit.
TEST(BusMinimums, AShortPulseInsideAByteIsNotABit)
{
    struct Glitch {
        const char* name;
        BoardTime low, high;
    };
    const I2cMinimums& fast = i2c_minimums(I2cSpeed::khz400);
    for (const Glitch& g : {Glitch{"high too short", fast.low, fast.high - 1},
                            Glitch{"low before it too short", fast.low - 1, fast.high}}) {
        for (bool timed : {true, false}) {
            EepromConfig config;
            if (!timed)
                config.bus_speed.reset();
            std::vector<std::uint8_t> image(2048, 0xFF);
            Eeprom24 chip(config, image, nullptr);
            PhasedMaster m(chip, fast);
            m.stop();
            m.start();
            for (int bit = 7; bit >= 0; --bit) {
                m.pulse((0xA0 >> bit) & 1);
                if (bit == 5)
                    m.pulse(true, g.low, g.high);
            }
            EXPECT_EQ(!m.pulse(true), timed) << g.name << (timed ? ": 0xA0 acknowledged" : ": untimed, 0xB0 refused");
        }
    }
}

// A 100 kHz part on a bus clocked for 400 kHz parts sees nothing at all.
TEST(BusMinimums, ASlowPartOnAFastBusAnswersNothing)
{
    EepromConfig config;
    config.bus_speed = I2cSpeed::khz100;
    EXPECT_EQ(write_then_read_back(config, i2c_minimums(I2cSpeed::khz400)), 0xFF);
    config.bus_speed = I2cSpeed::khz400;
    EXPECT_EQ(write_then_read_back(config, i2c_minimums(I2cSpeed::khz100)), 0x5A) << "a slow bus suits a fast part";
}

}  // namespace
}  // namespace sim
