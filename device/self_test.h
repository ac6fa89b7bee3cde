// The hardware self-test and the chip detection that open every connection.
#pragma once

#include "device/programmer.h"
#include "host/result.h"

constexpr int self_test_passed = 0;
constexpr int self_test_missing_pins = 1;     // a pin the device code needs is not assigned
constexpr int self_test_loopback_failed = 2;  // reported in words, with the likely cause
constexpr int self_test_port_failed = 3;      // the port failed on the way: the run's failure says why

int testHW(Programmer& p);

// The chip table row the connection uses (the request wins over the probe and
// the device ID, unless the ID contradicts it: then the run ends, status 1,
// before anything is written); sets p.chip_p.
host::Result<int> test_chip(Programmer& p, int chtp);
