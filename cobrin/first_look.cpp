/*
 * Judges the scanned command line by itself, with no chip at hand, and hands each refusal to
 * usage, which ends the run. The checks work on the same FirstScan and keep nothing;
 * take_modifiers alone writes to the Programmer, copying the modifier letters into its verify
 * flags, calibration flag and verbosity.
 */
#include "cobrin/first_look.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cobrin/config_option.h"
#include "cobrin/options.h"
#include "cobrin/usage.h"
#include "device/chip_choice.h"
#include "device/programmer.h"
#include "device/verbosity.h"
#include "host/fail.h"
#include "host/input_file.h"
#include "host/number_text.h"
#include "host/version.h"

namespace {

// Letters that adjust a run but start no work. The -V test in answer_before_lp_cfg spells out the
// same five plus V, so a letter added here belongs there too.
constexpr const char* modifiers = "aFnvO";

// What a word that is not an option was most likely meant for.
const char* stray_hint(const char* word)
{
    if (std::isdigit(static_cast<unsigned char>(*word)))
        return "an option's numbers go in one word with it (-i 1,2,3,4)";
    return "a file to program follows -x, -y or -p";
}

}  // namespace

void answer_before_lp_cfg(const host::FirstScan& scan)
{
    if (scan.has('h'))
        usage(1, nullptr);
    if (scan.stray)
        usage(1, std::string("\"") + scan.stray + "\" is not an option: " + stray_hint(scan.stray));
    if (!scan.has('V'))
        return;
    std::printf("%s: Version %s\n", program_invocation_name, host::suite_version);
    // With other work on the line, the version is printed and the run goes on. Otherwise it ends
    // here, and the flush turns output that could not be written into status 2.
    if (!scan.any_but("aFnvOV"))
        host::end_run(std::fflush(stdout) == 0 ? 0 : 2);
}

void check_standard_input(const host::FirstScan& scan)
{
    int uses = host::standard_input_uses(scan, "xyp");
    if (uses > 1)
        usage(1, "standard input holds one file: give \"-\" to one of -x, -y and -p, and name the other files");
    // No system call has failed at this point, so errno says nothing; EBADF is named directly to
    // get the matching text.
    if (uses == 1 && !host::standard_input_open())
        usage(2, std::string("can't open standard input (\"-\"): ") + std::strerror(EBADF) +
                     ": pipe the file in, or name it");
}

void check_numbers(const host::FirstScan& scan)
{
    for (const host::ScannedOption& option : scan.options) {
        const char* arg = option.argument;
        switch (option.letter) {
        case 'i':
            // The four calls share one pointer, as -i takes its four numbers in one word.
            for (int i = 0; i < 4; ++i)
                or_usage(shiftNum(arg, "id number"));
            break;
        case 'c':
            // Only the form is checked; whether the chip has the named fields waits for
            // check_config_names, which needs the chip's row.
            if (names_config(arg))
                or_usage(read_config_request(arg));
            else
                or_usage(shiftOnlyNum(arg, "configuration word / fuses"));
            break;
        case 'Z': or_usage(shiftOnlyNum(arg, "eeprom reset value")); break;
        case 'P': or_usage(shiftOnlyNum(arg, "serial port rate (bps)")); break;
        case 'T': chip_request(arg); break;
        default: break;
        }
    }
}

void check_erase_places(const host::FirstScan& scan)
{
    const std::vector<host::ScannedOption>& options = scan.options;
    for (std::size_t i = 0; i < options.size(); ++i) {
        if (options[i].letter != 'e')
            continue;
        if (scan.has('n'))
            usage(1, "-e erases the chip, and -n compares only: with -n nothing is written; leave out one of them");
        std::size_t next = i + 1;
        // Modifiers may stand between -e and its file: in "-e -v -x file.hex" the v is skipped and
        // x is accepted, while "-e -c 0x3FF1 -x file.hex" is refused at c.
        while (next < options.size() && std::strchr(modifiers, options[next].letter))
            ++next;
        if (next == options.size())
            usage(1, "-e erases the chip for the file that follows it, and no file follows: give -e before -x, -y "
                     "or -p (cobrin -e -x file.hex)");
        // Reading options[next] relies on usage not returning when the end was reached above.
        if (!std::strchr("xyp", options[next].letter))
            usage(1, std::string("-e erases the chip for the file that follows it, but -") + options[next].letter +
                         " follows it: give -x, -y or -p right after -e (cobrin -e -x file.hex)");
    }
}

void take_modifiers(Programmer& prog, const host::FirstScan& scan)
{
    // The verify bits are ORed in, so -n, -a and -F combine in whatever order they were given.
    if (scan.has('n'))
        prog.verify |= verify_compare_only;
    if (scan.has('a'))
        prog.verify |= verify_readback;
    if (scan.has('F'))
        prog.verify |= verify_force;
    if (scan.has('O'))
        prog.pic.file_calibration = true;
    for (int i = scan.count('v'); i > 0; --i)
        more_verbose(prog);
}

bool only_modifiers(const host::FirstScan& scan) { return !scan.any_but(modifiers); }

int chip_request(const char* arg)
{
    // check_numbers calls this just for its refusals and drops the result.
    if (!arg || !*arg)
        usage(1, "arglist ends abruptly\n");
    return or_usage(chip_asked(arg));
}
