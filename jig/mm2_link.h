// The "mm2" byte frames between the bench console and a program in the target:
// ten cells of clock pulses, most significant bit first, start bit 0, the data
// bits inverted, stop bit 1.
#pragma once

#include "device/programmer.h"

void TxDataMM2(Programmer& p, int val, int nclks);
int RecvDataMM2(Programmer& p, int nclks);
