// The settings of a PIC16x84 where makes, revisions or sources differ: the model
// takes the strict (or the documented) way by default, a board file the other.
#pragma once

namespace sim {

// What a word or byte cycle cut short by the next frame leaves in its cell.
enum class CutCycle {
    unchanged,  // the cell keeps its old value
    erased,     // the erase half ran, the write half did not (0x08 only)
};

// What a code-protected chip shows when program memory is read.
enum class ProtectedRead {
    zeros,      // every word reads 0
    scrambled,  // 16C84 only: bits 6:0 XOR bits 13:7, shown in both halves
};

// What the erase sequence (1, 7, Begin Programming, 1, 7 at 0x2007) does to the
// data EEPROM; program memory, ID words and configuration word go every time.
enum class EraseData {
    unprotecting,  // erased only when the sequence turns protection off
    always,        // erased every time
};

}  // namespace sim
