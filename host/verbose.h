// The front end's verbosity: the number of -v (the bench console cycles it 0 to 3).
#pragma once

#include <cstdint>

extern std::int16_t verbose;
