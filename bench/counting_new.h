// The heap allocations the bench binary has made so far: its operator new is
// replaced by one that counts (counting_new.cpp).
#pragma once

#include <cstdint>

std::uint64_t heap_allocations();
