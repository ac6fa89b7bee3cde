#include "pins/pin_names.h"

const sym_bit symBits[] = {
    {"busy", 4, 15}, {"ack", 3, 14}, {"error", 5, 11}, {"TxD", 3, 30},  {"RTS", 3, 33}, {"DTR", 3, 32}, {"CTS", 3, 52},
    {"d0", 2, 0},    {"d1", 2, 1},   {"d2", 2, 2},     {"d3", 2, 3},    {"d4", 2, 4},   {"d5", 2, 5},   {"d6", 2, 6},
    {"d7", 2, 7},    {"c0", 2, 16},  {"c1", 2, 17},    {"c2", 2, 18},   {"c3", 2, 19},  {"c4", 2, 20},  {"c5", 2, 21},
    {"c6", 2, 22},   {"c7", 2, 23},  {"s0", 2, 8},     {"s1", 2, 9},    {"s2", 2, 10},  {"s3", 2, 11},  {"s4", 2, 12},
    {"s5", 2, 13},   {"s6", 2, 14},  {"s7", 2, 15},
    // An FTDI chip's bit-bang pins, and the FT232R's names for them where they
    // are no serial port's (RTS, CTS and DTR become the FT232R's on an FTDI port).
    {"D0", 2, 40},   {"D1", 2, 41},  {"D2", 2, 42},    {"D3", 2, 43},   {"D4", 2, 44},  {"D5", 2, 45},   {"D6", 2, 46},
    {"D7", 2, 47},   {"TXD", 3, 40}, {"RXD", 3, 41},   {"DSR", 3, 45},  {"DCD", 3, 46}, {"RI", 2, 47},   {nullptr, 0, 0},
};

const char* const typeNames[8] = {"data", "status", "control", "txd", "lcr", "---", "msr", "---"};
