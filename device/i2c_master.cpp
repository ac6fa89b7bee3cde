#include "device/i2c_master.h"

#include <cstdarg>
#include <cstdio>

#include "device/chip_table.h"
#include "device/lines.h"
#include "host/delay.h"
#include "pins/lp_cfg.h"

std::int16_t i2c_debug = 0;
std::uint16_t i2cdelay = 0;

namespace {

constexpr std::uint8_t control_write = 0xA0;
constexpr std::uint8_t control_read = 0xA1;
constexpr int poll_wait_us = 10;
// The longest minimum a 400 kHz part sets between two line changes (SCL low, and
// the bus free time after a STOP: 1.3 us). Each step waits it, so no phase is
// shorter whatever the port's access time; i2cdelay comes on top for slower parts.
constexpr unsigned fast_mode_step_100ns = 13;

// The compiler checks every trace's arguments against its format.
[[gnu::format(printf, 1, 2)]] void trace(const char* format, ...)
{
    if (!i2c_debug)
        return;
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
}

// The block bits of a 24C16 or 24C08 address go into the control byte.
std::uint8_t control_byte(std::uint8_t com, std::uint16_t adr)
{
    if (chiptype == chip_row(2416) || chiptype == chip_row(2408))
        return static_cast<std::uint8_t>(com | ((adr >> 7) & 0x0E));
    return com;
}

}  // namespace

void i2c_out(std::uint16_t c, std::uint16_t d)
{
    set_line(p_clock, c);
    set_line(p_data, d != 0);
    flush_lines();
    host::sleep100ns(fast_mode_step_100ns);
    if (i2cdelay)
        host::usleep(i2cdelay);
}

void i2c_start()
{
    i2c_out(0, 1);
    i2c_out(1, 1);
    i2c_out(1, 0);
    i2c_out(0, 0);
    trace("i2c_start()\n");
}

void i2c_stop()
{
    i2c_out(0, 0);
    i2c_out(1, 0);
    i2c_out(1, 1);
    trace("i2c_stop()\n");
}

void i2c_data(std::uint16_t dat)
{
    std::uint16_t d = dat != 0;
    i2c_out(0, d);
    i2c_out(1, d);
    i2c_out(0, d);
}

int i2c_ack(int ack)
{
    std::uint16_t a = ack != 0;
    i2c_out(0, a);
    i2c_out(1, a);
    lpb_refresh(&lpb);
    int low = line_is_high(p_data_f) ? 0 : 1;
    i2c_out(0, a);
    return low;
}

int i2c_sendbyte(std::uint8_t dat)
{
    i2c_out(0, 0);
    for (int bit = 7; bit >= 0; --bit)
        i2c_data((dat >> bit) & 1);
    int acked = i2c_ack(1);
    trace(" %02x%c ", dat, acked ? '+' : '-');
    return acked;
}

std::uint8_t i2c_readbyte(int ack)
{
    i2c_out(0, 1);
    std::uint8_t byte = 0;
    for (int bit = 7; bit >= 0; --bit) {
        i2c_out(1, 1);
        lpb_refresh(&lpb);
        if (line_is_high(p_data_f))
            byte = static_cast<std::uint8_t>(byte | (1 << bit));
        i2c_out(0, 1);
    }
    int low = i2c_ack(ack);
    trace("=%02x%c%c ", byte, ack ? '+' : '-', low ? '+' : '-');
    return byte;
}

void i2c_sendctrl(std::uint8_t com, std::uint16_t adr) { i2c_sendbyte(control_byte(com, adr)); }

// Polls until the chip acknowledges, for at least `t` microseconds of waiting
// (10 us per poll): a 24Cxx write cycle lasts up to 5 ms, and a page sent before
// it ends is lost. `t` of 0 polls 1000 times.
//
// The poll is a read: once the chip acknowledges it, it drives its first data
// bit, and a 0 there would hold SDA low through the next start condition. So the
// read is ended as a read ends, one byte without acknowledge and a stop.
int i2c_waitack(std::uint16_t t)
{
    int polls = t ? (t + poll_wait_us - 1) / poll_wait_us : 1000;
    for (int i = 0; i < polls; ++i) {
        host::usleep(poll_wait_us);
        i2c_start();
        if (i2c_sendbyte(control_read)) {
            i2c_readbyte(1);
            i2c_stop();
            return 0;
        }
    }
    return 1;
}

void i2c_sendaddr(std::uint16_t adr)
{
    i2c_sendctrl(control_write, adr);
    if (chiptype == chip_row(2465))
        i2c_sendbyte(static_cast<std::uint8_t>((adr >> 8) & 0x1F));
    i2c_sendbyte(static_cast<std::uint8_t>(adr & 0xFF));
    trace(" sendaddr=%04x ", adr);
}

void i2c_seqread(std::uint16_t adr, std::uint8_t* data, int len)
{
    i2c_start();
    i2c_sendaddr(adr);
    i2c_start();
    i2c_sendctrl(control_read, adr);
    for (int i = 0; i < len - 1; ++i)
        data[i] = i2c_readbyte(0);
    data[len - 1] = i2c_readbyte(1);
    i2c_stop();
}

std::uint8_t i2c_read(std::uint16_t adr)
{
    i2c_start();
    i2c_sendaddr(adr);
    i2c_start();
    i2c_sendctrl(control_read, adr);
    std::uint8_t byte = i2c_readbyte(1);
    trace(" data=%02x ", byte);
    i2c_stop();
    return byte;
}

void i2c_pagewrite(std::uint16_t adr, const std::uint8_t* dat, std::uint16_t PageSize)
{
    i2c_start();
    i2c_sendaddr(adr);
    for (int i = 0; i < PageSize; ++i)
        i2c_sendbyte(dat[i]);
    i2c_stop();
}

void i2c_write(std::uint16_t adr, std::uint16_t data)
{
    i2c_start();
    i2c_sendaddr(adr);
    i2c_sendbyte(static_cast<std::uint8_t>(data & 0xFF));
    i2c_stop();
}
