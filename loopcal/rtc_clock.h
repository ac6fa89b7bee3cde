// The seconds within the current hour, from the local time.
#pragma once

unsigned long rtcclk();

// Seconds from reading s1 to reading s2, across one hourly wrap.
int elapsed_seconds(unsigned long s1, unsigned long s2);
