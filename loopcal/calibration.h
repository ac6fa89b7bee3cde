// Timing the busy loop against the clock, and proposing lp_cfg's "loop".
#pragma once

#include "host/port.h"

// One nominal one-second run with loop count `looptst`: returns the seconds it
// took and leaves in the port's loop count the count scaled to one second.
int looptest1(host::Port& port, unsigned looptst);

// Finds a loop count from short runs; returns the seconds of the last run.
int calibrate(host::Port& port);
// A ten-second run with the loop count in force, and the line for lp_cfg.
void final_test(host::Port& port, int last_seconds);
// Ten one-second runs with the configured loop count.
void loop_test(host::Port& port);
// 500 waits of 10 ms.
void wait_test(host::Port& port);
