// A chip in the simulated board's socket, seen from its pins.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace sim {

// Board time in nanoseconds since the board was opened. It only moves forward.
using BoardTime = std::uint64_t;

// Levels at the chip's pins, after the board's wiring. `data` is the wire level:
// the open-collector AND of what the host drives and what the chip pulls.
struct Pins {
    bool power = false;  // supply present
    bool vpp = false;    // MCLR raised to Vpp (a PIC's programming voltage)
    bool clock = false;  // PIC RB6 / I2C SCL
    bool data = true;    // PIC RB7 / I2C SDA
    bool operator==(const Pins&) const = default;
};

// What the chip understood from the wire, for tests to assert on.
struct WireEvent {
    enum class Kind {
        pic_command,  // value: the 6-bit command code
        pic_load,     // value: the 14 data bits of a load frame
        pic_read,     // value: the 14 bits the chip drove
        pic_timing,   // value: the minimum an edge broke (sim::PicTiming)
        i2c_start,    // a START (also a repeated one)
        i2c_byte,     // value: a byte the master sent; ack: the chip acknowledged it
        i2c_read,     // value: a byte the chip sent; ack: the master acknowledged it
        i2c_stop,
        mm2_received,  // value: the byte of a frame; ack: its start and stop bits were right
        mm2_sent,      // value: a byte sent back
    };
    Kind kind;
    BoardTime t;
    std::uint16_t value = 0;
    bool ack = false;
    bool operator==(const WireEvent&) const = default;
};

// The events a chip logs. One of a test's own keeps every event; the board's
// keeps them only once asked (Board::record_wire): a product run that logs
// every event would grow with its work.
class WireLog {
public:
    explicit WireLog(bool kept = true) : kept_(kept) {}
    void keep() { kept_ = true; }
    void push_back(const WireEvent& event)
    {
        if (kept_)
            events_.push_back(event);
    }
    void clear() { events_.clear(); }

    using const_iterator = std::vector<WireEvent>::const_iterator;
    const_iterator begin() const { return events_.begin(); }
    const_iterator end() const { return events_.end(); }
    std::size_t size() const { return events_.size(); }
    bool empty() const { return events_.empty(); }
    const WireEvent& operator[](std::size_t i) const { return events_[i]; }
    const WireEvent& front() const { return events_.front(); }
    const WireEvent& back() const { return events_.back(); }
    const std::vector<WireEvent>& events() const { return events_; }
    bool operator==(const WireLog& other) const { return events_ == other.events_; }

private:
    bool kept_;
    std::vector<WireEvent> events_;
};

// A PIC program cell that loses writes: the first `lost_writes` (0: every one)
// leave it holding its old value.
struct WornCell {
    std::uint16_t address;
    unsigned lost_writes = 0;
    bool operator==(const WornCell&) const = default;
};

class Chip {
public:
    virtual ~Chip() = default;

    // Called whenever any pin level changes, including a change of `data` that the
    // chip's own pull caused. All changes of one host register write arrive in one
    // call: `before` and `after` may differ in several pins.
    virtual void lines_changed(const Pins& before, const Pins& after, BoardTime t) = 0;

    // Whether the chip pulls the data line low at this moment.
    virtual bool pulls_data_low() const = 0;

    // Time has passed up to `t` with no pin change (a wait, or the end of the run):
    // a programming or write cycle whose time is up completes now.
    virtual void time_passed(BoardTime t) = 0;

    // When what the chip has under way is over: a programming or write cycle, the
    // hold of the lines that entering programming mode needs. 0: nothing.
    virtual BoardTime busy_until() const { return 0; }
};

}  // namespace sim
