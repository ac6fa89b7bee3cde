// The pass-through link to a 24C16 behind a PIC that runs the loader: clock
// bursts, handshakes (the loader pulls data low while the clock is high), and
// bytes one bit per burst, least significant first.
#pragma once

#include <cstdint>
#include <exception>

#include "device/chip_table.h"
#include "device/programmer.h"

// The loader never answered a handshake (the message is already on the error
// stream), or the port failed on the way (Programmer::failed, the run's own
// failure). tavrel ends its run on it; the bench console goes on after a silent
// loader.
struct LoaderSilent : std::exception {
    const char* what() const noexcept override { return "the loader in the PIC does not answer"; }
};

// The EEPROM the loader reaches: a 24C16, whatever chip -T selects.
const chip_info& eeprom_behind_the_pic();

// The link's bursts, in pulses of the clock line: the loader counts them, so a
// burst one pulse off hangs it.
namespace thru_pulses {
constexpr int before_control = 9;  // after the ready handshake, before the control byte
constexpr int after_byte = 41;     // after a byte out, before its handshake
constexpr int before_byte = 5;     // before the address byte, and before a write's data bytes
constexpr int before_read = 96;    // before a byte in
constexpr int after_read = 17;     // after a byte in, before its handshake
constexpr int bit_clocks = 28;     // SendData's and RecvData's nclks: bursts of 29 pulses per bit
}  // namespace thru_pulses

// `pulses` pulses of the clock; `label` opens the trace of the burst.
void clock_burst(Programmer& p, int pulses, const char* label);
inline void ClockPulses(Programmer& p, int clks, const char* s)
{
    clock_burst(p, clks + 1, s);
}  // its older form: clks + 1 pulses
int GetAck(Programmer& p, int dcmp);  // pulses until data in reads dcmp, at most 32767
void SendData(Programmer& p, int val, int contdata, int nclks);
int RecvData(Programmer& p, int nclks);
void ThruPower(Programmer& p);
void ThruSendaddr(Programmer& p, int comm, int addr);
void programEEWrThru(Programmer& p, int addr, int count, const std::uint8_t* ibuf);
void ReadThru(Programmer& p, std::uint16_t adr, std::uint8_t* data, int len);
