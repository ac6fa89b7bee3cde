#include "pins/port_lines.h"

#include <optional>

#include "host/backend_choice.h"
#include "pins/pin_number.h"

bool on_bit_bang_lines(const Wiring& wiring)
{
    if (wiring.port.empty())
        return false;  // a base alone names a parallel or serial port, or raw I/O
    std::optional<host::BackendChoice> choice = host::intended_backend(wiring.port, wiring.base & 0xFFFF);
    if (!choice)
        return false;
    switch (choice->kind) {
    case host::BackendKind::gpio:
    case host::BackendKind::gpio_sim:
    case host::BackendKind::ftdi:
    case host::BackendKind::ftdi_sim: return true;
    default: return false;
    }
}

host::LineUse line_use(const Wiring& w)
{
    bool bit_bang = on_bit_bang_lines(w);
    host::LineUse use;
    if (!bit_bang)
        for (int slot = 0; slot < 8; ++slot)
            if ((w.ports_in_use >> slot) & 1)
                use.lines |= host::register_lines(slot);
    for (int pin : {w.power, w.mclr, w.clock, w.data, w.clock_f, w.data_f})
        if (int line = port_line(pin, bit_bang); line >= 0)
            use.lines |= host::line_bit(line);
    for (int pin : {w.clock_f, w.data_f})
        if (int line = port_line(pin, bit_bang); line >= 0)
            use.sensed |= host::line_bit(line);
    return use;
}
