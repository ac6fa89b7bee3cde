#include "host/registers.h"

#include <cstdio>

#include "host/fail.h"

namespace host {

void no_such_register(const std::string& backend, int port, int base, int registers)
{
    char text[160];
    std::snprintf(text, sizeof text, "internal error: port 0x%x is none of %s's registers (0x%x-0x%x)", port,
                  backend.c_str(), base, base + registers - 1);
    fail(1, text);
}

}  // namespace host
