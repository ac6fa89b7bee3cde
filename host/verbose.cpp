#include "host/verbose.h"

std::int16_t verbose = 0;
