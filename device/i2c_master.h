// The software I2C master on the clock and data lines, and the 24Cxx transfers.
#pragma once

#include <cstdint>

#include "device/programmer.h"

// A 24Cxx's control bytes: its device code, block bits 3-1 zero (chip_info's
// block_bits or the address pins fill them), then write (0) or read (1).
constexpr std::uint8_t i2c_control_write = 0xA0;
constexpr std::uint8_t i2c_control_read = 0xA1;

void i2c_out(Programmer& p, std::uint16_t c, std::uint16_t d);
void i2c_start(Programmer& p);
void i2c_stop(Programmer& p);
void i2c_data(Programmer& p, std::uint16_t dat);
int i2c_ack(Programmer& p, int ack);
int i2c_sendbyte(Programmer& p, std::uint8_t dat);
void i2c_sendctrl(Programmer& p, std::uint8_t com, std::uint16_t adr);
// Polls until the chip acknowledges (a write cycle ended); true when it did
// within at least `t` microseconds of waiting, 1000 polls when `t` is 0.
bool i2c_wait_ready(Programmer& p, std::uint16_t t);
inline int i2c_waitack(Programmer& p, std::uint16_t t)
{
    return i2c_wait_ready(p, t) ? 0 : 1;
}  // its older form: 0 when ready
std::uint8_t i2c_readbyte(Programmer& p, int ack);
void i2c_sendaddr(Programmer& p, std::uint16_t adr);
void i2c_seqread(Programmer& p, std::uint16_t adr, std::uint8_t* data, int len);
std::uint8_t i2c_read(Programmer& p, std::uint16_t adr);
void i2c_pagewrite(Programmer& p, std::uint16_t adr, const std::uint8_t* dat, std::uint16_t PageSize);
void i2c_write(Programmer& p, std::uint16_t adr, std::uint16_t data);
