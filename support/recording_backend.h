// A backend with registers that records every register access and answers
// reads from a script; its lines go through the register shadow, as a parallel
// or serial port's do.
#pragma once

#include <cstdint>
#include <map>
#include <ostream>
#include <vector>

#include "host/backend.h"
#include "host/register_shadow.h"

namespace support {

struct PortAccess {
    enum class Kind { out, in } kind;
    int port;
    std::uint8_t byte;
    bool operator==(const PortAccess&) const = default;
};

inline void PrintTo(const PortAccess& a, std::ostream* os)
{
    *os << (a.kind == PortAccess::Kind::out ? "out(" : "in(") << std::hex << "0x" << a.port << ", 0x" << int(a.byte)
        << ")" << std::dec;
}

inline PortAccess wrote(int port, std::uint8_t byte) { return {PortAccess::Kind::out, port, byte}; }
inline PortAccess read(int port, std::uint8_t byte) { return {PortAccess::Kind::in, port, byte}; }

class RecordingBackend final : public host::PortBackend, public host::Registers {
public:
    // `base`: the I/O address of register 0; `use`: the lines in use, as lp_cfg's
    // opening would tell them.
    explicit RecordingBackend(int base = 0x378, host::LineUse use = {}) : shadow_(*this, base) { shadow_.use(use); }
    host::Registers* registers() override { return this; }
    void use_lines(const host::LineUse& use) override { shadow_.use(use); }
    void drive(host::LineMask levels, host::DriveHints hints) override { shadow_.drive(levels, hints); }
    host::LineMask sense() override { return shadow_.sense(); }
    void out(int port, std::uint8_t byte) override { log.push_back(wrote(port, byte)); }
    std::uint8_t in(int port) override
    {
        std::uint8_t byte = inputs.count(port) ? inputs[port] : 0;
        log.push_back(read(port, byte));
        return byte;
    }
    bool busy_wait(std::uint64_t ns) override
    {
        busy_ns.push_back(ns);
        return spend_busy_waits;
    }
    void wait_ms(unsigned ms) override { ms_waits.push_back(ms); }
    void wait_s(unsigned s) override { s_waits.push_back(s); }

    std::vector<PortAccess> log;
    std::map<int, std::uint8_t> inputs;  // what a read of each port gives
    std::vector<std::uint64_t> busy_ns;
    std::vector<unsigned> ms_waits;
    std::vector<unsigned> s_waits;
    bool spend_busy_waits = true;

private:
    host::RegisterShadow shadow_;
};

}  // namespace support
