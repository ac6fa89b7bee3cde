#include "pins/pin_text.h"

#include <cstring>

#include "pins/pin_names.h"
#include "pins/pin_number.h"

namespace {

const sym_bit* match_name(const char* text)
{
    for (const sym_bit* row = symBits; row->name; ++row)
        if (std::strncmp(text, row->name, row->nameLen) == 0)
            return row;
    return nullptr;
}

}  // namespace

PinText read_pin_text(const char* text)
{
    int pin = 0;
    bool named = false;
    for (const char* p = text; *p;) {
        if (*p == ' ' || *p == '\t' || *p == '\n') {
            ++p;
        } else if (*p == '!' || *p == '~') {
            pin ^= pin_inverted;
            ++p;
        } else if (const sym_bit* row = match_name(p)) {
            pin = (pin & pin_inverted) | row->value;
            named = true;
            p += row->nameLen;
        } else {
            return {-1, p};
        }
    }
    return {named ? pin : -1, nullptr};
}
