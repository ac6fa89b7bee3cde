// The hardware self-test and the chip detection that open every connection.
#pragma once

// 1 when a pin the device code needs is not assigned; a loopback that fails is
// reported in words but gives 0.
int testHW();

// The chip table row the connection uses (the request wins over the probe);
// sets chip_p.
int test_chip(int chtp);
