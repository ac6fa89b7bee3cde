// The software I2C master on the clock and data lines, and the 24Cxx transfers.
#pragma once

#include <cstdint>

extern std::int16_t i2c_debug;  // nonzero: trace every bus operation
extern std::uint16_t i2cdelay;  // extra microseconds after every line change, for slow parts

void i2c_out(std::uint16_t c, std::uint16_t d);
void i2c_start();
void i2c_stop();
void i2c_data(std::uint16_t dat);
int i2c_ack(int ack);
int i2c_sendbyte(std::uint8_t dat);
void i2c_sendctrl(std::uint8_t com, std::uint16_t adr);
// Polls until the chip acknowledges (a write cycle ended); true when it did
// within at least `t` microseconds of waiting, 1000 polls when `t` is 0.
bool i2c_wait_ready(std::uint16_t t);
inline int i2c_waitack(std::uint16_t t) { return i2c_wait_ready(t) ? 0 : 1; }  // its older form: 0 when ready
std::uint8_t i2c_readbyte(int ack);
void i2c_sendaddr(std::uint16_t adr);
void i2c_seqread(std::uint16_t adr, std::uint8_t* data, int len);
std::uint8_t i2c_read(std::uint16_t adr);
void i2c_pagewrite(std::uint16_t adr, const std::uint8_t* dat, std::uint16_t PageSize);
void i2c_write(std::uint16_t adr, std::uint16_t data);
