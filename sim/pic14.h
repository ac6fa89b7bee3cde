// A 14-bit PIC of the 16x84 line and its flash successors (16F62x, 16F62xA,
// 12F629/675, 16F630/676, 16F87x, 16F87xA, 16F87/88, 16F818/819, 16F88x) in its
// serial programming mode.
//
// The model only listens while MCLR is at Vpp: it decodes 6-bit commands and
// 16-clock data frames from RB6/RB7, runs timed programming cycles on the image
// it was given, and pulls RB7 low while it drives a 0 during a read frame. What
// the parts do differently is data: their rows in pic_variants.h and pic_families.h.
//
// An edge that breaks the wire's minimum times (pic_wire_times.h) is taken as
// silicon would take it, and logged as a pic_timing event: a bit whose data
// changed too close before its falling edge is the old level, one changed too
// soon after it the new level, and a data frame's clock that comes too soon
// after its command is not seen (the frame then ends a clock late). The model
// cannot see when the host reads the line; it drives a read's first bit only
// from the rising edge of the frame's second clock, which the command gap puts
// more than 1 us after the command, so a host that samples a bit after its own
// clock keeps the read's gap too.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "sim/chip.h"
#include "sim/pic14_map.h"
#include "sim/pic_facts.h"
#include "sim/pic_image.h"
#include "sim/pic_variants.h"
#include "sim/pic_wire_times.h"

namespace sim {

struct PicConfig {
    PicVariant variant = PicVariant::pic16f84;
    // A program, ID or configuration word. 0: the part's own cycle (its row).
    BoardTime program_time_ns = 0;
    // A data EEPROM byte. 0: the part's own cycle, as above.
    BoardTime data_time_ns = 0;
    // Begin Programming Only. 0: the family's (its row; on the 16F84A half the
    // cell's cycle, the write half).
    BoardTime program_only_time_ns = 0;
    // Bulk erases and the whole-chip erase. 0: the family's.
    BoardTime erase_time_ns = 0;
    // The 6-bit value shown in bits 13:8 of a data-memory read.
    std::uint16_t data_upper_bits = 0;
    // PC bits that pick the data EEPROM byte; 0: the low bits that span the part's
    // data EEPROM. An index past its end touches no byte (reads 0xFF, writes are dropped).
    std::uint16_t data_address_mask = 0;
    // Decode only the low 4 bits of a command (low 5 on the parts with 0x18,
    // which needs bit 4); the default decodes all 6.
    bool ignore_command_top_bits = false;
    CutCycle cut_cycle = CutCycle::unchanged;
    ProtectedRead protected_read = ProtectedRead::zeros;
    EraseData erase_data = EraseData::unprotecting;
    // The board's Vpp switch: MCLR reaches Vpp this long after the write that raises it.
    BoardTime vpp_rise_ns = 0;
    // The low 5 bits of the device ID at 0x2006 (parts with one).
    std::uint16_t device_revision = 0;
    // Program cells (or ID and configuration words) that keep their old value
    // when written.
    std::vector<WornCell> worn;
};

// Bytes of image storage the model needs for a variant.
std::size_t pic_image_size(PicVariant);

// Fills an image with the erased state: 0x3FFF words (the configuration word's
// stored bits), 0xFF data bytes.
void erase_pic_image(std::span<std::uint8_t>, PicVariant);

class Pic14 : public Chip {
public:
    // `storage` must hold at least pic_image_size(config.variant) bytes and outlive
    // the model; `log` may be null.
    Pic14(const PicConfig& config, std::span<std::uint8_t> storage, WireLog* log);

    // The board's "starts code-protected" setting: clears the CP bits (and CPD)
    // of the stored configuration word.
    void set_code_protected();
    // A fresh part's factory calibration: the OSCCAL word and the bandgap bits
    // (0-3) of the configuration word. Parts without them keep their image.
    void set_calibration(std::uint16_t osccal, unsigned bandgap);
    // A fresh 16F88x's factory word at 0x2009; other parts keep their image.
    void set_calibration_word(std::uint16_t word);

    void lines_changed(const Pins& before, const Pins& after, BoardTime t) override;
    bool pulls_data_low() const override;
    void time_passed(BoardTime t) override;
    BoardTime busy_until() const override;

    // Read accessors for tests: the stored cells as they are, without protection.
    // `address` is a program address (mirrored like the PC) or one of the part's
    // words from 0x2000 (0x2000-0x2007, or to 0x2009).
    std::uint16_t stored_word(std::uint16_t address) const;
    std::uint8_t data_byte(std::size_t index) const;
    std::uint16_t pc() const { return pc_; }
    bool in_programming_mode() const { return in_mode_; }
    bool cycle_running() const { return cycle_.op != CycleOp::none; }
    bool code_protected() const;  // any program word protected
    bool data_protected() const;

private:
    enum class Frame { command, load, read };
    enum class Latch { none, program, data };       // kind of the fresh load, if any
    enum class EraseSetup { none, got_01, armed };  // 0x01 then 0x07 seen
    enum class BulkErase { none, program, data };
    enum class CycleOp {
        none,
        write_word,
        write_block,  // `count` words from `index`, those not in `skip`
        write_byte,
        erase_cells,  // `count` words from `index` (a row of program memory, the ID words)
        erase_program,
        erase_program_config,  // and the configuration words, not the ID words
        erase_program_ids,
        erase_data,
        erase_code,  // program memory, ID words, configuration word
        erase_chip,  // and the data EEPROM
    };

    // What a programming command does to its cells.
    struct Write {
        bool erase_first = false;  // the cell gets the loaded value; otherwise old AND new
        bool erase_only = false;   // the cells are erased, nothing is written
        bool external = false;     // runs until End Programming
        BoardTime duration = 0;    // self-timed: the cycle; external: the least time before End Programming
    };

    struct Cycle {
        CycleOp op = CycleOp::none;
        std::size_t index = 0;  // word index in the image's words, or data byte
        std::uint16_t value = 0;
        std::size_t count = 1;
        std::array<std::uint16_t, pic_map::max_latches> block{};
        unsigned skip = 0;              // write_block: bit i set leaves word index + i alone
        bool with_calibration = false;  // erase_code: the word at 0x2009 too
        bool erases_first = false;
        BoardTime done_at = 0;  // externally timed: when End Programming may come at the earliest
        bool external = false;  // runs until End Programming
        bool ended = false;     // externally timed: the next frame has begun
        BoardTime ended_at = 0;
    };

    bool enters_mode(const Pins& before, const Pins& after) const;
    bool runs_own_program() const;
    void enter_mode(BoardTime t, BoardTime vpp_at);
    bool breaks_entry_hold(const Pins& after, BoardTime t) const;
    void leave_mode();

    void on_rising_edge(BoardTime t);
    void on_falling_edge(bool bit, BoardTime t);
    void on_command_bit(bool bit, BoardTime t);
    void on_load_bit(bool bit, BoardTime t);
    void on_read_clock_end();
    void data_moved(bool before, bool level, BoardTime t);
    bool loses_first_clock(BoardTime t);

    void run_command(std::uint16_t raw, BoardTime t);
    std::uint16_t decode(std::uint16_t raw) const;
    void end_external_cycle(std::uint16_t code);
    void bulk_erase_command(BulkErase which, BoardTime t);
    void track_erase_setup(std::uint16_t code);
    void begin_programming(bool program_only, BoardTime t);
    Write plan_write(bool program_only, Latch kind) const;
    void erase_whole_chip(BoardTime t);
    void chip_erase(BoardTime t);
    void row_erase(BoardTime t);
    bool start_bulk_erase(BoardTime t);
    void run_bulk_erase(BulkErase which, BoardTime t);
    CycleOp program_erase_op() const;
    void start_write(const Write& w, Latch kind, BoardTime t);
    void start_data_write(const Write& w, BoardTime t);
    void start_program_write(const Write& w, BoardTime t);
    void start_block_write(const Write& w, BoardTime t);
    void start_config_write(const Write& w, BoardTime t);
    void start_cycle(Cycle c, BoardTime duration, BoardTime t);
    void start_word_write(std::size_t index, std::uint16_t value, const Write& w, BoardTime t);
    void settle(BoardTime t);
    void frame_begins(BoardTime t);
    void apply(const Cycle& c);
    void erase_config(bool with_calibration);
    void erase_config_words();
    void abort_cycle();
    void increment_pc();

    std::uint16_t read_program_space() const;
    std::uint16_t read_data_memory() const;
    std::uint16_t read_config_space() const;
    std::uint16_t stored_config() const;
    bool writable_config(std::uint16_t address) const;
    std::size_t protected_from() const;
    bool word_protected(std::size_t program_index) const;
    std::size_t program_index() const;
    std::size_t data_index() const;
    std::uint16_t word_at_index(std::size_t index) const;
    void set_word_at_index(std::size_t index, std::uint16_t w);
    bool loses_write(std::size_t index);

    BoardTime cycle_time(Latch kind) const;
    BoardTime program_only_time(Latch kind) const;
    BoardTime erase_time() const;
    BoardTime disable_time() const;
    void log(WireEvent::Kind kind, BoardTime t, std::uint16_t value);

    PicConfig config_;
    const PicVariantInfo& info_;
    const PicFamilyInfo& family_;
    PicImage image_;
    WireLog* log_;

    bool in_mode_ = false;
    BoardTime vpp_at_ = 0;      // in mode: when MCLR reached (or will reach) Vpp, or power came last
    BoardTime vpp_raised_ = 0;  // when the last write raised MCLR to Vpp
    std::uint16_t pc_ = 0;
    std::uint16_t latch_ = 0;
    // Program memory's block latches: erased at power-up, kept across MCLR.
    std::array<std::uint16_t, pic_map::max_latches> latches_{};
    Latch latch_kind_ = Latch::none;
    EraseSetup erase_setup_ = EraseSetup::none;
    BulkErase bulk_erase_ = BulkErase::none;
    Cycle cycle_;

    Frame frame_ = Frame::command;
    Latch load_kind_ = Latch::none;  // what the load frame under way will latch
    int clocks_ = 0;                 // falling edges seen in the frame under way
    std::uint16_t shift_ = 0;
    std::uint16_t out_word_ = 0;
    bool driving_ = false;
    bool drive_bit_ = true;

    PicWireTimes times_;
    int latched_bit_ = -1;     // the shift position of the bit the last falling edge took, while it is there
    bool pulse_lost_ = false;  // the clock that is high came too soon: its falling edge is not seen
};

}  // namespace sim
