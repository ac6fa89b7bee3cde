// The registers of a port that has them: a parallel port, a serial port's UART,
// raw I/O, the simulated board. Reached by I/O address, for the serial relay's
// UART programming and for the register shadow of their lines; an FTDI chip or
// a gpiochip has lines only, and no registers.
#pragma once

#include <cstdint>
#include <string>

namespace host {

class Registers {
public:
    virtual void out(int port, std::uint8_t byte) = 0;
    virtual std::uint8_t in(int port) = 0;

protected:
    ~Registers() = default;
};

// A port the backend has no register for. The register shadow reaches only the
// registers of lp_cfg's pins, which lp_cfg's checks keep to the port's own: getting
// here is a fault of ours, ended loudly (status 1) rather than dropped in silence.
[[noreturn]] void no_such_register(const std::string& backend, int port, int base, int registers);

}  // namespace host
