/*
 * Prints why a run ends and, for status 1, the option summary, then hands the status to
 * host::end_run. The other overloads in the header all come down to this one, so the order of the
 * output is settled here.
 */
#include "cobrin/usage.h"

#include <cerrno>
#include <cstdio>

#include "host/fail.h"

// This is used as a printf format with one argument, so a literal percent sign added to the text
// must be doubled.
const char* const usagetxt =
    "Usage: %s [options]\n"
    "\t-x filename      read hex intel file & program\n"
    "\t-p filename      read pictools format file & program\n"
    "\t-e               erase the chip first, then program the file that follows\n"
    "\t                    (-e -x file) with the part's fastest cycle\n"
    "\t-P speed         apply power and run serial port at given speed\n"
    "\t-Q               remove power from the device\n"
    "\t-a               verify after programming each location\n"
    "\t-F               force program even if value is already correct\n"
    "\t-n               compare only: read the cells the file names, write none\n"
    "\t-i NN,NN,NN,NN   program ID locations (no spaces between numbers)\n"
    "\t-c NN            program fuses (decimal NNN, octal 0NNN, hex 0xNNN)\n"
    "\t-c NAME=VALUE,.. program fuses by name, any case: FOSC=HS,WDTE=OFF; others\n"
    "\t                    keep the file's or erased value; CONFIG2:... the 2nd word\n"
    "\t-C XX            program fuses, XX={CWULXHR}\n"
    "\t                    C=CodeProtext on, W=Watchdog on, U=PowerUp on\n"
    "\t                    OSC: L=LP, X=XT, H=HS, R=RC (16x84 parts only)\n"
    "\t-O               write a file's OSCCAL word and bandgap bits as they are\n"
    "\t-z\t\tfully clear the device (program & config)\n"
    "\t-zNN\t\t   EEPROM set to NN, NN must follow 'z' (no spaces)\n"
    "\t                    only affects 24cXX eeproms, not eeprom on PIC \n"
    "\t-T chip          select 'chip' : -1 0 1684 2408 2416 2465, or a part: 16f628a\n"
    "\t-v               be more verbose\n"
    "\t-V               print version\n"
    "\t-h               print this help message & exit\n";

void usage(int n, const char* s)
{
    // Buffered standard output goes out first, so that what the run already printed comes before
    // the message.
    std::fflush(stdout);
    if (s)
        std::fprintf(stderr, "%s: %s\n", program_invocation_name, s);
    if (n == 1)
        std::fprintf(stderr, usagetxt, program_invocation_name);
    // The function is declared noreturn, so control must not come back from this call.
    host::end_run(n);
}
