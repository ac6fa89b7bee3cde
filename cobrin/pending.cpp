// Device operations that later work fills in. Each ends the run with a clear
// message rather than pretending to have done something.
#include "cobrin/loaders.h"
#include "cobrin/pic_program.h"
#include "eeprom/eeprom24.h"
#include "host/fail.h"

namespace {

[[noreturn]] void not_available(const char* what)
{
    host::fail(1, std::string(what) + " is not available in this build yet");
}

}  // namespace

void ResetPic() { not_available("clearing a PIC"); }
void programID(const std::uint16_t[4]) { not_available("programming ID words"); }
void programFuse(std::uint16_t) { not_available("programming the configuration word"); }
void programIntel(std::FILE*, int) { not_available("programming a PIC from Intel hex"); }
void programPicTools(std::FILE*) { not_available("programming a PIC from a pictools file"); }
void handleSerial(std::uint16_t) { not_available("the serial relay"); }
void ResetEE(std::uint16_t) { not_available("filling a serial EEPROM"); }
void programEEIntel(std::FILE*, int) { not_available("loading a serial EEPROM"); }
