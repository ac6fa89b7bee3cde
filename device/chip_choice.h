// What -T names, checked against the chip table before it selects a row: a
// number or a name in no row would otherwise fall back to detection unseen.
#pragma once

#include <string>

#include "host/result.h"

// Whether `number` asks for something the table answers: a chip's number, 0
// (detect the chip) or a negative number (list the chips).
bool known_chip_number(long long number);

// The row `text` asks for: a part's name in any case ("16F628A"), a row's -T
// number, 0 (the "none" row: detect the chip) or -1 for a negative number (list
// the chips). Anything else is refused (status 1) with what -T takes.
host::Result<int> chip_asked(const std::string& text);

// The refusal of -T `text`, with the numbers and names there are:
// "no chip is numbered 1234: -T takes 1684, 1664, 2416, 2408, 2465, 0 to detect,
// or a part's name: 16c84, 16f83, ...".
std::string unknown_chip(const std::string& text);
