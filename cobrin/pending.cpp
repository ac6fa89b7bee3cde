// Device operations that later work fills in. Each ends the run with a clear
// message rather than pretending to have done something.
#include "cobrin/loaders.h"
#include "host/fail.h"

namespace {

[[noreturn]] void not_available(const char* what)
{
    host::fail(1, std::string(what) + " is not available in this build yet");
}

}  // namespace

void handleSerial(std::uint16_t) { not_available("the serial relay"); }
