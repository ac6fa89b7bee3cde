// The next serial number, kept in a file of its own: one decimal number and a
// newline. A number is handed out only once the file holds the one after it, so
// a crash or a power cut never hands out the same number twice.
#pragma once

#include <cstdint>
#include <string>

#include "host/result.h"

// Takes the next number: the file's (`start` when there is no file), after
// writing number + step to PATH.tmp, syncing it, renaming it over PATH and
// syncing the folder. An flock on PATH.lock is held meanwhile, so that two
// processes on one counter take different numbers. A file that cannot be read,
// or holds anything but a number, is refused (status 2), never started afresh;
// one that cannot be written is refused with status 1.
host::Result<std::uint64_t> take_next(const std::string& path, std::uint64_t start, std::uint64_t step);
