// The PIC16x84 driver: programming cell by cell (read, compare, program,
// verify), erasing, reading areas for a dump, and the bench console's single
// steps. The chip's facts come from its row (p.chip_p->pic). A wire error
// (Programmer::failure) stops each of them where it comes: from then on they
// touch nothing and read 0, and the caller ends the run with the failure.
#pragma once

#include <cstdint>

#include "device/programmer.h"
#include "host/function_ref.h"
#include "host/result.h"

// Opens the connection on first use, then resets the chip (address counter 0).
// The programs open it so before they hand the chip to the functions below,
// which take it open.
host::Status programInit(Programmer& p);
// Resets the chip on a connection already open.
void restart(Programmer& p);

void jumpTo(Programmer& p, std::uint16_t addr);
// Each of these returns the cells it left not holding what was asked (in a
// compare-only run: the cells that differ).
int erase_chip(Programmer& p);
// The erase before a file (cobrin -e): the chip erased as erase_chip erases
// it, the data EEPROM only with `data_too` where the part's erase lets it be,
// and the cells then taken for erased: the file's go in with the fastest
// cycle and no read first. The OSCCAL word goes back as the file's words pass
// it; what is still owed then (it, the configuration word's check) is done by
// finish_erase once the file's program words and data bytes are in.
int erase_for_file(Programmer& p, bool data_too);
int finish_erase(Programmer& p);
// Writes the ID words; words from `known` on keep what the chip holds.
int programID(Programmer& p, const std::uint16_t id[4], int known = 4);
// The configuration word, with the chip's calibration bits kept (unless -O).
int programFuse(Programmer& p, std::uint16_t f);
// The configuration word as given; its read-back compares the row's user bits
// and `checked_too`.
int program_config_word(Programmer& p, std::uint16_t f, std::uint16_t checked_too = 0);
// The second configuration word (CONFIG2, right after the first) as given; an
// unchanged word is left alone, and the read-back compares the bits of `compared`.
int program_config2(Programmer& p, std::uint16_t f, std::uint16_t compared);
// Program words; the chip's OSCCAL word is kept whatever `buf` holds (unless -O).
int programProg(Programmer& p, std::uint16_t addr, int count, const std::uint16_t* buf);
// Program words as given, the OSCCAL word too.
int program_words_as_given(Programmer& p, std::uint16_t addr, int count, const std::uint16_t* buf);
int programData(Programmer& p, std::uint16_t addr, int count, const std::uint16_t* buf);

// The erase under the name it has always had.
inline int ResetPic(Programmer& p) { return erase_chip(p); }

// Reading, each from a fresh reset. `take` gets the words read, a group of at
// most `group` at a time, as they come.
enum class PicArea { program, data };
using TakeWords = host::FunctionRef<void(const std::uint16_t* words, int count)>;
void read_area(Programmer& p, PicArea area, std::uint16_t start, std::uint16_t end, int group, TakeWords take);
struct PicConfiguration {
    std::uint16_t id[4];
    // The configuration word, then CONFIG2 and the calibration word where the
    // part has them: `words` of them.
    std::uint16_t fuses;
    std::uint16_t config2;
    std::uint16_t calibration;
    int words;
};
PicConfiguration read_configuration(Programmer& p);
// The configuration word alone.
std::uint16_t read_fuses(Programmer& p);
// The second configuration word (CONFIG2).
std::uint16_t read_config2(Programmer& p);

// The bench console's steps, one frame each as the console has always sent them:
// the word at the counter, the counter one on, Load Configuration (data 0) and
// the word there, a word programmed at the counter and `settle_us` waited.
std::uint16_t step_read(Programmer& p);
void step_next(Programmer& p);
std::uint16_t step_configuration(Programmer& p);
void step_program(Programmer& p, std::uint16_t word, unsigned long settle_us);
