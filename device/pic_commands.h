// The PIC's serial programming commands: 6-bit codes, sent least significant
// bit first (device/pic_frames). The code-protect disable sequence is 1, 7,
// Begin Programming, 1, 7 with the address counter at the configuration word;
// the flash parts after the 16x84s have bulk erases too.
#pragma once

namespace pic_cmd {

constexpr int load_configuration = 0x00;  // the counter to 0x2000, then a data frame
constexpr int erase_step_1 = 0x01;
constexpr int load_program = 0x02;
constexpr int load_data = 0x03;
constexpr int read_program = 0x04;
constexpr int read_data = 0x05;
constexpr int increment_address = 0x06;
constexpr int erase_step_2 = 0x07;
constexpr int begin_programming = 0x08;
constexpr int bulk_erase_program = 0x09;
constexpr int bulk_erase_data = 0x0B;
constexpr int chip_erase = 0x1F;
constexpr int begin_programming_only = 0x18;
constexpr int end_programming = 0x17;

constexpr int bits = 6;

}  // namespace pic_cmd
