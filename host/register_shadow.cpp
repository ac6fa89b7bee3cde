#include "host/register_shadow.h"

namespace host {

namespace {

enum class Role : std::uint8_t {
    output,  // written; reads back what was written
    input,   // read-only: read by a sense, and the byte read is the one a drive compares with
    // The slot of lp_cfg's bit-bang and gpio pins: on the simulated board outputs
    // and sense lines alike, read only where a sense line is, and left out when a
    // sense is moot. No pin of a serial port is there (its line status).
    shared,
};

constexpr Role roles[RegisterShadow::shadowed] = {
    Role::output,  // data
    Role::input,   // status
    Role::output,  // control
    Role::output,  // line control
    Role::output,  // modem control
    Role::shared,  // line status; the bit-bang pins
    Role::input,   // modem status
};

}  // namespace

bool RegisterShadow::in_use(int offset) const { return (use_.lines & register_lines(offset)) != 0; }

bool RegisterShadow::read_by_sense(int offset) const
{
    Role role = roles[offset];
    return in_use(offset) &&
           (role == Role::input || (role == Role::shared && (use_.sensed & register_lines(offset)) != 0));
}

void RegisterShadow::use(const LineUse& use)
{
    use_ = use;
    used_count_ = 0;
    read_ = 0;
    inputs_ = 0;
    for (int offset = 0; offset < shadowed; ++offset) {
        if (in_use(offset))
            used_[used_count_++] = static_cast<std::uint8_t>(offset);
        if (read_by_sense(offset))
            read_ = static_cast<std::uint8_t>(read_ | 1u << offset);
        if (roles[offset] == Role::input)
            inputs_ = static_cast<std::uint8_t>(inputs_ | 1u << offset);
    }
}

}  // namespace host
