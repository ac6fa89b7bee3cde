#include "device/i2c_master.h"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "device/chip_table.h"
#include "device/lines.h"
#include "host/delay.h"
#include "pins/lp_cfg.h"

namespace {

constexpr int poll_wait_us = 10;
// The longest minimum a 400 kHz part sets between two line changes (SCL low, and
// the bus free time after a STOP: 1.3 us). Each step waits it, so no phase is
// shorter whatever the port's access time; i2cdelay comes on top for slower parts.
constexpr unsigned fast_mode_step_100ns = 13;

// The compiler checks every trace's arguments against its format. A trace is
// printed once what came before it on the lines has run, so that it keeps its
// place among the traces that show sampled levels.
[[gnu::format(printf, 2, 3)]] void trace(Programmer& p, const char* format, ...)
{
    if (!p.i2c_debug)
        return;
    char text[96];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    FrameTraceLine line;
    line.text = text;
    line.mark = frame_mark(p);
    trace_frame(p, std::move(line));
}

// Address bits 8 and up ride in bits 3-1 of the control byte where the
// selected chip has block bits there (24C08, 24C16).
std::uint8_t control_byte(const Programmer& p, std::uint8_t com, std::uint16_t adr)
{
    return static_cast<std::uint8_t>(com | ((adr >> 7) & p.selected_chip().i2c.block_bits));
}

}  // namespace

void i2c_out(Programmer& p, std::uint16_t c, std::uint16_t d)
{
    set_line(p, p.wiring.clock, c);
    set_line(p, p.wiring.data, d != 0);
    flush_lines(p);
    host::sleep100ns(p.lines, fast_mode_step_100ns);
    if (p.i2cdelay)
        host::usleep(p.lines, p.i2cdelay);
}

void i2c_start(Programmer& p)
{
    i2c_out(p, 0, 1);
    i2c_out(p, 1, 1);
    i2c_out(p, 1, 0);
    i2c_out(p, 0, 0);
    trace(p, "i2c_start()\n");
}

void i2c_stop(Programmer& p)
{
    i2c_out(p, 0, 0);
    i2c_out(p, 1, 0);
    i2c_out(p, 1, 1);
    trace(p, "i2c_stop()\n");
}

void i2c_data(Programmer& p, std::uint16_t dat)
{
    std::uint16_t d = dat != 0;
    i2c_out(p, 0, d);
    i2c_out(p, 1, d);
    i2c_out(p, 0, d);
}

namespace {

// The ninth clock: the sender releases data (1) or pulls it low (0), and the
// level read while the clock is high is the acknowledge.
PinSample ack_clock(Programmer& p, int ack)
{
    std::uint16_t a = ack != 0;
    i2c_out(p, 0, a);
    i2c_out(p, 1, a);
    lpb_refresh(&p.lines);
    PinSample level = sample_line(p, p.wiring.data_f);
    i2c_out(p, 0, a);
    return level;
}

// A byte sent; the acknowledge is looked at only by those who need it.
PinSample send_byte(Programmer& p, std::uint8_t dat)
{
    begin_frame(p);
    i2c_out(p, 0, 0);
    for (int bit = 7; bit >= 0; --bit)
        i2c_data(p, (dat >> bit) & 1);
    PinSample ack = ack_clock(p, 1);
    if (p.i2c_debug) {
        FrameTraceLine line;
        line.kind = FrameTraceLine::Kind::sent;
        line.byte = dat;
        line.mark = ack;
        trace_frame(p, std::move(line));
    }
    end_frame(p);
    return ack;
}

struct ReadByte {
    std::array<PinSample, 8> bits;  // most significant first
    PinSample ack;
};

std::uint8_t byte_of(Programmer& p, const ReadByte& read)
{
    std::uint8_t byte = 0;
    for (const PinSample& bit : read.bits)
        byte = static_cast<std::uint8_t>(byte << 1 | (level_of(p, bit) ? 1 : 0));
    return byte;
}

ReadByte read_byte(Programmer& p, int ack)
{
    begin_frame(p);
    ReadByte read;
    i2c_out(p, 0, 1);
    for (PinSample& bit : read.bits) {
        i2c_out(p, 1, 1);
        lpb_refresh(&p.lines);
        bit = sample_line(p, p.wiring.data_f);
        i2c_out(p, 0, 1);
    }
    read.ack = ack_clock(p, ack);
    if (p.i2c_debug) {
        FrameTraceLine line;
        line.kind = FrameTraceLine::Kind::read;
        line.bits = read.bits;
        line.host_acks = ack != 0;
        line.mark = read.ack;
        trace_frame(p, std::move(line));
    }
    end_frame(p);
    return read;
}

}  // namespace

int i2c_ack(Programmer& p, int ack)
{
    begin_frame(p);
    PinSample level = ack_clock(p, ack);
    end_frame(p);
    return level_of(p, level) ? 0 : 1;
}

int i2c_sendbyte(Programmer& p, std::uint8_t dat) { return level_of(p, send_byte(p, dat)) ? 0 : 1; }

std::uint8_t i2c_readbyte(Programmer& p, int ack) { return byte_of(p, read_byte(p, ack)); }

void i2c_sendctrl(Programmer& p, std::uint8_t com, std::uint16_t adr) { send_byte(p, control_byte(p, com, adr)); }

// Polls until the chip acknowledges, for at least `t` microseconds of waiting
// (10 us per poll): a 24Cxx write cycle lasts up to 5 ms, and a page sent before
// it ends is lost. `t` of 0 polls 1000 times.
//
// The poll is a read: once the chip acknowledges it, it drives its first data
// bit, and a 0 there would hold SDA low through the next start condition. So the
// read is ended as a read ends, one byte without acknowledge and a stop.
bool i2c_wait_ready(Programmer& p, std::uint16_t t)
{
    int polls = t ? (t + poll_wait_us - 1) / poll_wait_us : 1000;
    for (int i = 0; i < polls && !p.failed(); ++i) {
        host::usleep(p.lines, poll_wait_us);
        i2c_start(p);
        if (i2c_sendbyte(p, i2c_control_read)) {
            i2c_readbyte(p, 1);
            i2c_stop(p);
            return true;
        }
    }
    return false;
}

void i2c_sendaddr(Programmer& p, std::uint16_t adr)
{
    begin_frame(p);
    i2c_sendctrl(p, i2c_control_write, adr);
    const chip_info& chip = p.selected_chip();
    if (chip.i2c.address_bytes == 2)  // the high byte holds the bits the chip's size needs
        send_byte(p, static_cast<std::uint8_t>((adr & (chip.eeprom_size - 1)) >> 8));
    send_byte(p, static_cast<std::uint8_t>(adr & 0xFF));
    trace(p, " sendaddr=%04x ", adr);
    end_frame(p);
}

// A long transfer goes to the port in pieces of this many bytes: on a port that
// gathers, a piece is what it holds at a time, so that what is gathered never
// outgrows one USB transfer (8 bytes of 9 clocks are about 220 bytes on an FTDI
// chip, which takes 256 in one), however long the read or the page.
constexpr int bytes_per_piece = 8;

// One frame: the bytes read are taken a piece at a time, the STOP with the last.
void i2c_seqread(Programmer& p, std::uint16_t adr, std::uint8_t* data, int len)
{
    begin_frame(p);
    i2c_start(p);
    i2c_sendaddr(p, adr);
    i2c_start(p);
    i2c_sendctrl(p, i2c_control_read, adr);
    std::array<ReadByte, bytes_per_piece> reads;
    for (int done = 0; done < len; done += bytes_per_piece) {
        const int n = std::min(bytes_per_piece, len - done);
        for (int i = 0; i < n; ++i)
            reads[static_cast<std::size_t>(i)] = read_byte(p, done + i + 1 < len ? 0 : 1);
        if (done + n == len)
            i2c_stop(p);
        for (int i = 0; i < n; ++i)
            data[done + i] = byte_of(p, reads[static_cast<std::size_t>(i)]);
    }
    end_frame(p);
}

std::uint8_t i2c_read(Programmer& p, std::uint16_t adr)
{
    begin_frame(p);
    i2c_start(p);
    i2c_sendaddr(p, adr);
    i2c_start(p);
    i2c_sendctrl(p, i2c_control_read, adr);
    ReadByte read = read_byte(p, 1);
    if (p.i2c_debug) {
        FrameTraceLine line;
        line.kind = FrameTraceLine::Kind::data;
        line.bits = read.bits;
        line.mark = read.bits.back();
        trace_frame(p, std::move(line));
    }
    i2c_stop(p);
    end_frame(p);
    return byte_of(p, read);
}

void i2c_pagewrite(Programmer& p, std::uint16_t adr, const std::uint8_t* dat, std::uint16_t PageSize)
{
    begin_frame(p);
    i2c_start(p);
    i2c_sendaddr(p, adr);
    for (int i = 0; i < PageSize; ++i) {
        if (i > 0 && i % bytes_per_piece == 0)
            run_frames(p);
        send_byte(p, dat[i]);
    }
    i2c_stop(p);
    end_frame(p);
}

void i2c_write(Programmer& p, std::uint16_t adr, std::uint16_t data)
{
    begin_frame(p);
    i2c_start(p);
    i2c_sendaddr(p, adr);
    send_byte(p, static_cast<std::uint8_t>(data & 0xFF));
    i2c_stop(p);
    end_frame(p);
}
