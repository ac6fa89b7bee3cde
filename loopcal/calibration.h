// Timing the busy loop against the clock, and proposing lp_cfg's "loop".
#pragma once

// One nominal one-second run with loop count `looptst`: returns the seconds it
// took and leaves in loopcnt the count scaled to one second.
int looptest1(unsigned looptst);

// Finds a loop count from short runs; returns the seconds of the last run.
int calibrate();
// A ten-second run with the loop count in force, and the line for lp_cfg.
void final_test(int last_seconds);
// Ten one-second runs with the configured loop count.
void loop_test();
// 500 waits of 10 ms.
void wait_test();
