// What cobrin takes from the whole command line before any option acts: the
// answers that need no lp_cfg, the numbers (a slip in one must stop the run
// before the board is touched), and the modifiers, which hold for the whole run
// wherever they stand.
#pragma once

#include <cstdint>

#include "device/programmer.h"
#include "host/getopt_scan.h"

// -h, a word that is not an option (a usage error: nothing may be written), and
// -V; a run with nothing more to do ends here.
void answer_before_lp_cfg(const host::FirstScan& scan);

// "-" (standard input) as the file of at most one of -x, -y and -p, and only
// when descriptor 0 is open: refused before the board opens.
void check_standard_input(const host::FirstScan& scan);

// Reads every option's numbers as the option will, so that the options later
// find them whole.
void check_numbers(const host::FirstScan& scan);

// -e erases the chip for the file that follows it: each -e must have -x, -y or
// -p after it (modifiers may stand between), and a compare-only run (-n) takes
// none. Refused before the board opens.
void check_erase_places(const host::FirstScan& scan);

// -a, -F, -n, -O and -v: `-x img.hex -a` verifies the image too, and with -n
// anywhere nothing may be written.
void take_modifiers(Programmer& prog, const host::FirstScan& scan);
bool only_modifiers(const host::FirstScan& scan);

// The row -T `arg` names (a part's name or a row's number; 0 detects), or -1
// for a negative number (list the chips); anything else is a usage error.
int chip_request(const char* arg);
