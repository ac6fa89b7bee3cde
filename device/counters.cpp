#include "device/counters.h"

int read_w = 0;
int prog_w = 0;
int errors = 0;
int verify = 0;

void reset_counters() { read_w = prog_w = errors = verify = 0; }
