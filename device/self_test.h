// The hardware self-test and the chip detection that open every connection.
#pragma once

#include "device/pic_commands.h"
#include "device/programmer.h"
#include "host/result.h"

constexpr int self_test_passed = 0;
constexpr int self_test_missing_pins = 1;     // a pin the device code needs is not assigned
constexpr int self_test_loopback_failed = 2;  // reported in words, with the likely cause
constexpr int self_test_port_failed = 3;      // the port failed on the way: the run's failure says why

int testHW(Programmer& p);
// The command whose first bits the self-test clocks into a chip in programming
// mode: Read Data from Data Memory, which changes nothing.
constexpr int self_test_command = pic_cmd::read_data;
constexpr int self_test_command_bits = 2;
// After a passed self-test, with no probe to follow: the chip completes the
// command the self-test began, and its power-up serves the work as a fresh one.
void resume_after_self_test(Programmer& p);

// The chip table row the connection uses (the request wins over the probe and
// the device ID, unless the ID contradicts it: then the run ends, status 1,
// before anything is written); sets p.chip_p.
host::Result<int> test_chip(Programmer& p, int chtp);
