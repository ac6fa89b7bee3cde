/*
 * Writes lp_cfg texts to scratch folders, has lpb_cfg_read fill a Wiring from them, and checks the
 * fields, the stderr text and the returned Failure. Three tables drive parameterised tests over
 * the CfgRows fixture: good texts, gpio lines and mistakes. Later tests take a Wiring onward to
 * gpio_line_use and lpb_dump_names, and follow the search for the file itself. A pin is its
 * register slot times 8 plus its bit, with 0x40 added when inverted, so !c0 is 2 * 8 + 0 + 0x40 =
 * 0x50; in_use has one bit for each slot.
 */
#include "pins/lp_cfg.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "host/fail.h"
#include "pins/cfg_search.h"
#include "pins/gpio_pins.h"
#include "pins/line_state.h"
#include "support/captured_stream.h"
#include "support/scratch_dir.h"

namespace {

using support::InFolder;
using support::ScratchDir;

// Every variable lp_cfg can set, with the start values.
struct Settings {
    // -1 stands for a pin no line has assigned; 0 could not, being the pin d0.
    int power = -1, mclr = -1, clock = -1, data = -1, clock_f = -1, data_f = -1;
    // in_use starts at 1, so slot 0 counts as in use even when no pin is named. That is why c0
    // alone gives 0x05, bits 0 and 2, and not 0x04.
    int no_power = 0, loop = -1, progtype = -1, base = 0, in_use = 1, sense_us = -1, i2cdelay = 0;
    // A view, not a string: GCC 12 takes a table of these with string members for
    // uninitialised at -O2 and above.
    std::string_view port;
    // Compares every member, so a row also fails when a line changes a setting it should have left
    // alone.
    bool operator==(const Settings&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Settings& s)
{
    // std::hex stays on the stream until it is undone; without the std::dec after in_use, the
    // numbers behind it would print in hexadecimal too.
    return os << "power " << s.power << " mclr " << s.mclr << " clock " << s.clock << " data " << s.data << " clock_f "
              << s.clock_f << " data_f " << s.data_f << " no_power " << s.no_power << " loop " << s.loop << " progtype "
              << s.progtype << " base " << s.base << " in_use 0x" << std::hex << s.in_use << std::dec << " sense_us "
              << s.sense_us << " i2cdelay " << s.i2cdelay << " port '" << s.port << "'";
}

// Copies the fields under test out of a Wiring. `port` is a view that owns no text, so use the
// result while the Wiring is alive and unchanged.
Settings current(const Wiring& w)
{
    // The values are matched to Settings by position. Nearly all are integers, so two in the wrong
    // order would still compile; keep this list in step with the struct.
    return {w.power,   w.mclr,     w.clock, w.data,         w.clock_f,  w.data_f,   w.no_power_C4C8,
            w.loopcnt, w.progtype, w.base,  w.ports_in_use, w.sense_us, w.i2cdelay, w.port};
}

// Starts from the defaults and applies one change, so that a row names only the fields its text
// should alter. It takes a plain function pointer, which means the lambdas in the table cannot
// capture anything.
Settings with(void (*change)(Settings&))
{
    Settings s;
    change(s);
    return s;
}

// `text` is a std::string because some rows build theirs at run time, with hundreds of spaces or
// letters. `messages` is the exact stderr output expected, empty for a silent read.
struct Row {
    const char* name;
    std::string text;
    Settings want;
    std::string messages;
};

// GoogleTest finds this by argument-dependent lookup and shows the row's name; without it a
// failing parameter would be printed as raw bytes.
void PrintTo(const Row& c, std::ostream* os) { *os << c.name; }

// A table of lp_cfg texts, each read from a fresh configuration.
template <typename TableRow>
class CfgRows : public testing::TestWithParam<TableRow> {
protected:
    // Reads `text` as the lp_cfg of a scratch folder into `wiring`; what it said on stderr.
    std::string read(const std::string& text)
    {
        // The order of these locals matters. They are destroyed in reverse, so the capture ends
        // first, then `here` goes, and the folder it refers to goes last.
        ScratchDir dir;
        dir.write("lp_cfg", text);
        InFolder here(dir.path());
        support::CapturedStream captured_err(stderr);
        // The local `read` hides the member function of that name from here on.
        host::Result<int> read = lpb_cfg_read("lp_cfg", wiring);
        // Success must be the value 0: a missing file also comes back without a failure, as -1.
        // The message is fetched only when the read failed, since a success has no error to ask
        // for.
        EXPECT_TRUE(read && *read == 0) << (read ? "" : read.error().message);
        return captured_err.text();
    }
    // GoogleTest builds a new fixture object for each row, so nothing set by one text is carried
    // into the next.
    Wiring wiring;
};

// Each table gets a class of its own, because INSTANTIATE_TEST_SUITE_P ties rows to a suite by its
// class name and each table has a different row type.
class LpCfgTest : public CfgRows<Row> {};

TEST_P(LpCfgTest, Reads)
{
    const Row& row = GetParam();
    // This call has to come first: it fills `wiring`, which the next line inspects.
    EXPECT_EQ(read(row.text), row.messages);
    EXPECT_EQ(current(wiring), row.want);
}

// clang-format off
const Row rows[] = {
    {"comments_and_blanks", "# board\n\n   \t\n  # more\n", {}, ""},
    {"inverted_pin_with_comment", "power = !c0 # supply\n",
     with([](Settings& s) { s.power = 0x50; s.in_use = 0x05; }), ""},
    {"status_alias_inverted", "data_f = ~busy\n", with([](Settings& s) { s.data_f = 0x4F; s.in_use = 0x03; }), ""},
    {"last_name_counts", "mclr = c1 c2\n", with([](Settings& s) { s.mclr = 18; s.in_use = 0x05; }), ""},
    {"inversion_toggles", "power = !!c0\nmclr = c1!\ndata = ~ c2\nclock = d3 d4\n",
     with([](Settings& s) { s.power = 16; s.mclr = 0x51; s.data = 0x52; s.clock = 4; s.in_use = 0x05; }), ""},
    {"separators", "power: c0\nmclr c1\ndata=c2\nclock =c3\n",
     with([](Settings& s) { s.power = 16; s.mclr = 17; s.data = 18; s.clock = 19; s.in_use = 0x05; }), ""},
    {"base_forms", "base 0x278\n", with([](Settings& s) { s.base = 632; }), ""},
    {"base_decimal", "base=632\n", with([](Settings& s) { s.base = 632; }), ""},
    {"negative_loop", "loop = -5\n", with([](Settings& s) { s.loop = -5; }), ""},
    {"numbers_at_the_ends_of_16_bits", "base = 0xFFFF\nloop = -32768\nno_power_C4C8 = junk\n",
     with([](Settings& s) { s.base = -1; s.loop = -32768; }), ""},
    {"second_names", "rb6 = c2\nrb7 = d0\nrb6_f = s5\nrb7_f = s6\n",
     with([](Settings& s) { s.clock = 18; s.data = 0; s.clock_f = 13; s.data_f = 14; s.in_use = 0x07; }), ""},
    {"uniprog_then_power", "uniprogIV\npower = d0\n", with([](Settings& s) {
         // The later line wins for power alone: d0 replaces the variant's TxD (30), while mclr,
         // data and clock keep the variant's pins. in_use 0x59 is slots 0, 3, 4 and 6, the last
         // three for TxD, for DTR and RTS, and for CTS.
         s.power = 0; s.mclr = 30; s.data = 32; s.data_f = 52; s.clock = 33; s.no_power = 0;
         s.progtype = 4; s.in_use = 0x59;
     }), ""},
    {"power_then_br875", "power = d0\nbr875 whatever\n", with([](Settings& s) {
         // With the order turned round, the variant takes power back from d0. The word after br875
         // is passed over without a message, and no_power is expected to be 1 here, unlike in the
         // uniprogIV and br870 rows.
         s.power = 30; s.mclr = 30; s.data = 32; s.data_f = 52; s.clock = 33; s.no_power = 1;
         s.progtype = 875; s.in_use = 0x59;
     }), ""},
    {"br870_is_variant_4", "br870\n", with([](Settings& s) {
         // br870 yields the same progtype, 4, and the same pins as uniprogIV.
         s.power = 30; s.mclr = 30; s.data = 32; s.data_f = 52; s.clock = 33; s.progtype = 4; s.in_use = 0x59;
     }), ""},
    {"crlf_line_ends", "power = c0\r\nbase = 0x378\r\nport = sim:board\r\n",
     with([](Settings& s) { s.power = 16; s.base = 0x378; s.in_use = 0x05; s.port = "sim:board"; }), ""},
    {"sense_us_number", "sense_us = 2500  # settle\n", with([](Settings& s) { s.sense_us = 2500; }), ""},
    {"i2cdelay_number", "i2cdelay = 2  # a 100 kHz part\n", with([](Settings& s) { s.i2cdelay = 2; }), ""},
    {"port_kept_as_text", "port =   /dev/parport0  # the card\n",
     with([](Settings& s) { s.port = "/dev/parport0"; }), ""},
    {"long_line_read_in_parts", "power = c0" + std::string(501, ' ') + "base = 5\n",
     with([](Settings& s) { s.power = 16; s.base = 5; s.in_use = 0x05; }), ""},
    {"long_comment_stays_a_comment", "# " + std::string(600, 'x') + " clok\nbase = 5\n",
     with([](Settings& s) { s.base = 5; }), ""},
    // An FTDI chip's pins are slot 5; the names it shares with a serial port
    // mean its pins once the port line, before or after them, says it is one.
    {"ftdi_bit_names", "port = ftdi\npower = D0\nmclr = !D7\ndata_f = D3\n",
     with([](Settings& s) { s.power = 40; s.mclr = 0x40 | 47; s.data_f = 43; s.in_use = 0x20; s.port = "ftdi"; }), ""},
    {"ft232r_names_after_the_port", "port = ftdi:0403:6001\npower = TXD\nmclr = RXD\nclock = RTS\ndata = DTR\n"
     "data_f = ~CTS\nclock_f = DSR\n", with([](Settings& s) {
         // The FT232R names map to bits of slot 5, which starts at 40: TXD is bit 0 and CTS bit 3,
         // so ~CTS is 0x40 + 43. in_use is 0x20 alone; the slot 0 bit set at the start is gone.
         s.power = 40; s.mclr = 41; s.clock = 42; s.data = 44; s.data_f = 0x40 | 43; s.clock_f = 45; s.in_use = 0x20;
         s.port = "ftdi:0403:6001";
     }), ""},
    {"ft232r_names_before_the_port", "clock = RTS\ndata = DTR\ndata_f = CTS\npower = RI\nmclr = DCD\n"
     "port = ftdi-sim:board\n", with([](Settings& s) {
         // RTS is read before the port is known, yet must end as 42 and not as the serial port's
         // 33. The meaning of such names can therefore be settled only after the whole file has
         // been read.
         s.clock = 42; s.data = 44; s.data_f = 43; s.power = 47; s.mclr = 46; s.in_use = 0x20; s.port = "ftdi-sim:board";
     }), ""},
    // Power and MCLR may share a serial-port line, as the serial boards wire them.
    {"power_and_mclr_on_one_serial_line", "port = sim:board\nbase = 0x3F8\npower = DTR\nmclr = !DTR\n",
     with([](Settings& s) { s.power = 32; s.mclr = 0x40 | 32; s.base = 0x3F8; s.in_use = 0x11; s.port = "sim:board"; }),
     ""},
    {"serial_board_on_an_ftdi_chip", "port = ftdi\nuniprogIV\n", with([](Settings& s) {
         // The variant's serial lines are carried over to the chip: TxD 30 becomes 40, DTR 32
         // becomes 44, RTS 33 becomes 42 and CTS 52 becomes 43. Power and mclr still share one
         // pin.
         s.power = 40; s.mclr = 40; s.data = 44; s.data_f = 43; s.clock = 42; s.progtype = 4; s.in_use = 0x20;
         s.port = "ftdi";
     }), ""},
    {"serial_names_stay_on_a_tty", "port = /dev/ttyUSB0\nclock = RTS\ndata = DTR\ndata_f = CTS\n",
     with([](Settings& s) { s.clock = 33; s.data = 32; s.data_f = 52; s.in_use = 0x51; s.port = "/dev/ttyUSB0"; }), ""},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Lines, LpCfgTest, testing::ValuesIn(rows),
                         [](const auto& info) { return std::string(info.param.name); });

// Each distinct gpio line is given the next bit of the lines slot (5), in the
// order first named; a line named again keeps its bit, so one open-drain data
// pin is data and data_f at once.
struct GpioRow {
    const char* name;
    const char* text;
    // These follow the order of the comparison in the test, not the order of the lines in the
    // text. In two_data_pins data_f is named before clock_f, so data_f gets 44 and clock_f 45.
    int power, mclr, clock, data, clock_f, data_f;
    // The offsets by bit: the line at index i is pin 40 + i. A line that lost its role stays
    // listed and keeps its bit, so `mclr = gpio3 d1` sets mclr to 1 but still puts gpio3 at index
    // 1, where clock later finds it as 41.
    std::vector<int> lines;
    const char* messages;
};

void PrintTo(const GpioRow& c, std::ostream* os) { *os << c.name; }

class GpioLinesTest : public CfgRows<GpioRow> {};

TEST_P(GpioLinesTest, Reads)
{
    const GpioRow& row = GetParam();
    EXPECT_EQ(read(row.text), row.messages);
    const Wiring& w = wiring;
    // Comparing the six pins as one vector shows them together when a row fails, which makes a
    // swapped pair easy to spot.
    EXPECT_EQ((std::vector<int>{w.power, w.mclr, w.clock, w.data, w.clock_f, w.data_f}),
              (std::vector<int>{row.power, row.mclr, row.clock, row.data, row.clock_f, row.data_f}));
    EXPECT_EQ(w.gpio_lines, row.lines);
    // 0x21 is slot 5 added to slot 0. This differs from an FTDI port, where slot 5 stands alone as
    // 0x20.
    EXPECT_EQ(w.ports_in_use, row.lines.empty() ? 0x01 : 0x21);
}

// clang-format off
const GpioRow gpio_rows[] = {
    {"two_data_pins", "power = gpio4\nmclr = !gpio17\nclock = gpio27\ndata = gpio22\ndata_f = gpio23\nclock_f = gpio24\n",
     40, 0x40 | 41, 42, 43, 45, 44, {4, 17, 27, 22, 23, 24}, ""},
    {"open_drain_data", "data = gpio22\nclock = gpio27\ndata_f = gpio22\n", -1, -1, 41, 40, -1, 40, {22, 27}, ""},
    {"highest_offset_and_last_name", "power = gpio511\nmclr = gpio3 d1\nclock = d2 gpio3\n",
     40, 1, 41, -1, -1, -1, {511, 3}, ""},
    {"eight_lines", "power = gpio1\nmclr = gpio2\nclock = gpio3\ndata = gpio4\nclock_f = gpio5\n"
     "data_f = gpio6\nrb6 = gpio7\nrb7 = gpio8\n", 40, 41, 46, 47, 44, 45, {1, 2, 3, 4, 5, 6, 7, 8}, ""},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Lines, GpioLinesTest, testing::ValuesIn(gpio_rows),
                         [](const auto& info) { return std::string(info.param.name); });

// A mistake in lp_cfg ends the read (status 1) once the whole file is read,
// naming the file and the line; the first one counts. An unknown pin is given
// with the names of the port's pins, whichever line names the port.
struct MistakeRow {
    const char* name;
    std::string text;
    std::string says;  // after "<program>: "
};

void PrintTo(const MistakeRow& c, std::ostream* os) { *os << c.name; }

// Takes only the Wiring from CfgRows. The inherited read() expects success, so the test sets up
// its own folder and capture.
class LpCfgMistakes : public CfgRows<MistakeRow> {};

TEST_P(LpCfgMistakes, EndTheReadNamingTheLine)
{
    const MistakeRow& row = GetParam();
    ScratchDir dir;
    dir.write("lp_cfg", row.text);
    InFolder here(dir.path());
    support::CapturedStream captured_err(stderr);
    host::Result<int> read = lpb_cfg_read("lp_cfg", wiring);
    // The reader must stay silent about a mistake and hand its message back in the Failure; a line
    // printed here as well would reach the user twice if the caller prints the Failure.
    EXPECT_EQ(captured_err.text(), "");
    // Stops the test on an unexpected success, since there would be no error to compare on the
    // next line.
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error(), (host::Failure{1, row.says}));
}

// These strings must stay above `mistakes`, whose rows join them while the program starts: objects
// in one source file are initialised in the order they are defined.
const std::string parallel_pins = "d0-d7, c0-c7, s0-s7, busy, ack, error";
// Pin names are matched by case, so `rts` is refused while RTS is in this list. A base of 0x3F8
// with no port line is enough to select the serial names.
const std::string serial_pins = "TxD, DTR, RTS, CTS";

// Inversion does not make two pins different: !d2 and d2 clash. Power and mclr are let off on a
// serial line, as the good rows show, but not on a parallel pin.
const std::string two_outputs = "two outputs on one pin drive against each other; wire each to a pin of its own";
const std::string sense_on_output =
    "a sense pin on an output's pin reads back what the host writes, not the target; "
    "wire it to a pin of its own (only data_f may share data's pin, on a gpio line)";

// clang-format off
const MistakeRow mistakes[] = {
    // No newline or CR inside the quotes, and the whole word.
    {"unknown_pin_name", "port = /dev/parport0\n\n# board\n\ndata_f = ~bsy\n",
     "lp_cfg line 5: unknown pin \"bsy\" for data_f (pins: " + parallel_pins + ")"},
    {"crlf_line_end", "port = /dev/parport0\r\ndata_f = ~bsy\r\n",
     "lp_cfg line 2: unknown pin \"bsy\" for data_f (pins: " + parallel_pins + ")"},
    {"part_of_a_word", "port = /dev/parport0\nmclr = c1 !d0x\n",
     "lp_cfg line 2: unknown pin \"d0x\" for mclr (pins: " + parallel_pins + ")"},
    {"last_line_without_newline", "port = /dev/parport0\nmclr = c1 q",
     "lp_cfg line 2: unknown pin \"q\" for mclr (pins: " + parallel_pins + ")"},
    {"second_name_as_written", "port = /dev/parport0\nrb7_f = bsy\n",
     "lp_cfg line 2: unknown pin \"bsy\" for rb7_f (pins: " + parallel_pins + ")"},
    {"serial_port_named_by_base", "base = 0x3F8\nclock = rts\n",
     "lp_cfg line 2: unknown pin \"rts\" for clock (pins: " + serial_pins + ")"},
    {"port_on_a_later_line", "data_f = ~bsy\nport = ftdi\n",
     "lp_cfg line 1: unknown pin \"bsy\" for data_f (pins: D0-D7, or on an FT232R TXD, RXD, RTS, CTS, DTR, DSR, "
     "DCD, RI)"},
    {"past_the_highest_offset", "port = /dev/gpiochip0\npower = gpio512\n",
     "lp_cfg line 2: unknown pin \"gpio512\" for power (pins: gpio0-gpio511)"},
    {"no_offset", "port = gpio-sim:board\npower = gpio\n",
     "lp_cfg line 2: unknown pin \"gpio\" for power (pins: gpio0-gpio511)"},
    {"simulated_board_has_every_pin", "port = sim:board\npower = txd\n",
     "lp_cfg line 2: unknown pin \"txd\" for power (pins: " + parallel_pins + ", " + serial_pins +
     ", gpio0-gpio511, D0-D7)"},
    {"no_port_at_all", "power = q\n", "lp_cfg line 1: unknown pin \"q\" for power (pins: " + parallel_pins + ", " +
     serial_pins + ")"},
    {"a_ninth_line", "power = gpio1\nmclr = gpio2\nclock = gpio3\ndata = gpio4\nclock_f = gpio5\n"
     "data_f = gpio6\nrb6 = gpio7\nrb7 = gpio8\nrb6_f = gpio9\n",
     "lp_cfg line 9: rb6_f = gpio9 is one gpio line too many: lp_cfg's pins name 8 lines at most"},
    // Two keywords on one pin: the later line, both keywords and the earlier line.
    {"two_outputs_on_one_pin", "port = sim:board\npower = d0\nmclr = d0\n",
     "lp_cfg line 3: mclr = d0, the pin of power (line 2): " + two_outputs},
    {"inverted_or_not", "data = !d2\nbase = 0x378\nclock = d2\n",
     "lp_cfg line 3: clock = d2, the pin of data (line 1): " + two_outputs},
    {"power_and_mclr_on_a_parallel_pin", "mclr = c1\npower = !c1\n",
     "lp_cfg line 2: power = c1, the pin of mclr (line 1): " + two_outputs},
    {"serial_line_of_a_variant", "uniprogIV\ndata = RTS\n",
     "lp_cfg line 2: data = RTS, the pin of clock (uniprogIV, line 1): " + two_outputs},
    {"sense_pin_on_an_output", "port = /dev/parport0\ndata = d3\ndata_f = ~d3\n",
     "lp_cfg line 3: data_f = d3, the pin of data (line 2): " + sense_on_output},
    {"sense_pin_on_a_variants_output", "br875\nrb6_f = TxD\n",
     "lp_cfg line 2: clock_f = TxD, the pin of power (br875, line 1): " + sense_on_output},
    {"clock_read_back_on_its_gpio_line", "port = /dev/gpiochip0\nclock = gpio27\nclock_f = gpio27\n",
     "lp_cfg line 3: clock_f = gpio27, the pin of clock (line 2): " + sense_on_output},
    {"data_read_back_on_an_ftdi_output", "port = ftdi\ndata = DTR\ndata_f = D4\n",
     "lp_cfg line 3: data_f = D4, the pin of data (line 2): " + sense_on_output},
    // Keys: the nearest known one, a letter's case not counting; none near: all of them.
    {"key_in_capitals", "Power = c0\n", "lp_cfg line 1: unknown key \"Power\" (did you mean \"power\"?)"},
    {"key_mistyped", "power = d0\nclok = d2\n", "lp_cfg line 2: unknown key \"clok\" (did you mean \"clock\"?)"},
    {"key_two_letters_off", "clcok = d2\n", "lp_cfg line 1: unknown key \"clcok\" (did you mean \"clock\"?)"},
    {"key_far_from_any", "speed = 9600\n",
     "lp_cfg line 1: unknown key \"speed\" (keys: base, loop, no_power_C4C8, uniprogIV, br875, br870, power, mclr, "
     "clock, data, clock_f, data_f, rb6, rb7, rb6_f, rb7_f, port, sense_us, i2cdelay, power_off_ms, charge_ms, reset)"},
    {"negative_time", "charge_ms = -50\n", "lp_cfg line 1: charge_ms = -50: a time in milliseconds, 0 to 32767"},
    {"reset_unknown", "reset = pulse\n",
     "lp_cfg line 1: reset = pulse: takes power (the supply is cycled) or mclr (MCLR taken to 0 and back)"},
    {"first_mistake_counts", "clok = d2\nbase = 0x10378\npower = q\n",
     "lp_cfg line 1: unknown key \"clok\" (did you mean \"clock\"?)"},
    // A keyword without its value would undo an earlier line or leave a 0; a
    // board variant's keyword takes none.
    {"port_without_value_later", "port = sim:board\nbase = 0x378\nport   # note\n",
     "lp_cfg line 3: port has no value: write one after \"port =\", or delete the line"},
    {"number_without_value", "loop\n", "lp_cfg line 1: loop has no value: write one after \"loop =\", or delete the line"},
    {"pin_without_value", "clock_f = s5\nclock_f =\t\r\n",
     "lp_cfg line 2: clock_f has no value: write one after \"clock_f =\", or delete the line"},
    {"second_name_without_value", "rb7:\n", "lp_cfg line 1: rb7 has no value: write one after \"rb7 =\", or delete the line"},
    {"lines_counted_past_a_long_one", "power = c0" + std::string(600, ' ') + "\nclok = 1\n",
     "lp_cfg line 2: unknown key \"clok\" (did you mean \"clock\"?)"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Lines, LpCfgMistakes, testing::ValuesIn(mistakes),
                         [](const auto& info) { return std::string(info.param.name); });

// A line both driven and sensed is an open-drain output; a line named and then
// replaced has no role and is not requested; an inverted output rests high.
TEST(GpioLineUse, FromTheRolesOnEachLine)
{
    // clock is given twice on purpose, first gpio5 and then gpio27, to leave one line that has a
    // bit but no role.
    ScratchDir dir;
    dir.write("lp_cfg",
              "data = gpio22\nclock = gpio5\nclock = gpio27\ndata_f = gpio22\nclock_f = gpio24\n"
              "mclr = !gpio17\n");
    InFolder here(dir.path());
    Wiring wiring;
    ASSERT_TRUE(lpb_cfg_read("lp_cfg", wiring).has_value());
    using host::LineRequest;
    // The entries come in the order the lines were first named, not by offset. gpio22 serves data
    // and data_f, which makes it open drain; gpio5 keeps its place with an empty role; and the 1
    // on gpio17 is the resting level that comes from its `!`.
    EXPECT_EQ(gpio_line_use(wiring), (host::GpioLines{{22, LineRequest::open_drain, "data and data_f"},
                                                      {5, LineRequest::output, ""},
                                                      {27, LineRequest::output, "clock"},
                                                      {24, LineRequest::input, "clock_f"},
                                                      {17, LineRequest::output, "mclr", 1}}));
}

TEST(LpCfgDump, ShowsGpioLinesByOffset)
{
    ScratchDir dir;
    dir.write("lp_cfg", "power = gpio4\nmclr = ~gpio17\n");
    InFolder here(dir.path());
    Wiring wiring;
    ASSERT_TRUE(lpb_cfg_read("lp_cfg", wiring).has_value());
    support::CapturedStream captured_err(stderr);
    lpb_dump_names(wiring, 8);
    std::string text = captured_err.text();
    // Cuts off what precedes the power line and compares to the end, so an extra line for an
    // unassigned pin would fail the test. If no power line is found, npos + 1 wraps to 0 and the
    // whole text is compared and shown.
    EXPECT_EQ(text.substr(text.find("\npower") + 1), "power = gpio4\nmclr = gpio17 inverted\n");
}

// A number that does not fit in 16 bits would be taken as another one.
TEST(LpCfgRefusal, NumbersThatDoNotFitAreRefused)
{
    for (const char* text : {"base = 0x10378\n", "\nloop = 99999999999999999999\n", "loop = -32769\n"}) {
        ScratchDir dir;
        dir.write("lp_cfg", text);
        InFolder here(dir.path());
        Wiring wiring;
        host::Result<int> read = lpb_cfg_read("lp_cfg", wiring);
        ASSERT_FALSE(read) << text;
        EXPECT_EQ(read.error().status, 1);
        EXPECT_THAT(read.error().message,
                    testing::ContainsRegex("lp_cfg line [12]: (base|loop) = [-0-9x]+ does not fit: lp_cfg's numbers "
                                           "have 16 bits \\(-32768 to 65535\\)"))
            << text;
    }
}

TEST(LpCfgFile, MissingFileGivesSystemMessage)
{
    ScratchDir dir;
    InFolder here(dir.path());
    support::CapturedStream captured_err(stderr);
    Wiring wiring;
    host::Result<int> read = lpb_cfg_read("lp_cfg", wiring);
    ASSERT_TRUE(read);
    // A missing file is a value and not a Failure, which lets a caller tell it from a file with a
    // mistake in it.
    EXPECT_EQ(*read, -1);
    EXPECT_EQ(captured_err.text(), "lp_cfg: No such file or directory\n");
}

TEST(LpCfgDump, ShowsNumbersPinsAndVariants)
{
    Wiring wiring;
    wiring.base = 0x378;
    // 0x50 is 0x40 for the inversion plus 16, bit 0 of slot 2, the control register. In the same
    // way 17 is control bit 1, and 15 is bit 7 of slot 1, the status register.
    wiring.power = 0x50;
    wiring.clock = 17;
    wiring.data_f = 15;
    wiring.progtype = 875;
    support::CapturedStream captured_err(stderr);
    // loop was never set, so its -1 is shown as the 16-bit value 0xffff. The three variant lines
    // are always in this dump, with progtype 875 selecting only br875.
    lpb_dump_names(wiring);
    EXPECT_EQ(captured_err.text(),
              "base = 0x378\n"
              "loop = 0xffff\n"
              "no_power_C4C8 = 0x000\n"
              "uniprogIV = not selected\n"
              "br875 = selected\n"
              "br870 = not selected\n"
              "power = control bit 0 inverted\n"
              "mclr = undefined\n"
              "clock = control bit 1\n"
              "data = undefined\n"
              "clock_f = undefined\n"
              "data_f = status bit 7\n");
}

// The two possible files differ in their base, 2 in the program's folder and 1 in the current one,
// so wiring.base tells which was read.
class CfgSearchTest : public testing::Test {
protected:
    void SetUp() override { dir.write("bin/lp_cfg", "base = 2\n"); }
    ScratchDir dir;
    Wiring wiring;
};

TEST_F(CfgSearchTest, CurrentFolderWinsOverProgramFolder)
{
    dir.write("work/lp_cfg", "base = 1\n");
    InFolder here(dir.file("work"));
    // No file named cobrin exists in the scratch folder; what counts is the folder part of the
    // path.
    CfgFound found = set_progpath((dir.file("bin") + "/cobrin").c_str(), wiring).value();
    EXPECT_EQ(wiring.base, 1);
    EXPECT_EQ(found.cfg_file, "lp_cfg");
    // The program's folder is reported, with its closing slash, even though the configuration came
    // from elsewhere.
    EXPECT_EQ(found.progpath, dir.file("bin") + "/");
}

TEST_F(CfgSearchTest, ProgramFolderWhenCurrentHasNone)
{
    // Makes the folder `work` exist so that it can be entered, but without an lp_cfg in it.
    dir.write("work/other", "");
    InFolder here(dir.file("work"));
    CfgFound found = set_progpath((dir.file("bin") + "/cobrin").c_str(), wiring).value();
    EXPECT_EQ(wiring.base, 2);
    EXPECT_EQ(found.cfg_file, dir.file("bin") + "/lp_cfg");
    EXPECT_EQ(wiring.folder, dir.file("bin") + "/");
}

TEST_F(CfgSearchTest, NameWithoutSlashLooksOnlyHere)
{
    dir.write("work/other", "");
    InFolder here(dir.file("work"));
    // Without a slash the name says nothing about the program's folder, so bin/lp_cfg is not
    // found. The check below compares only the beginning of the output, because more text may
    // follow these two lines.
    support::CapturedStream captured_err(stderr);
    host::Result<CfgFound> found = set_progpath("cobrin", wiring);
    // Said already: the failure ends the run with its status alone.
    EXPECT_EQ(captured_err.text().rfind("lp_cfg: No such file or directory\nerror reading cfg file lp_cfg\n", 0), 0u);
    ASSERT_FALSE(found);
    EXPECT_EQ(found.error(), (host::Failure{1, ""}));
}

// The places, in order; none twice.
TEST(CfgPlaces, CurrentProgramUserAndSystemFolders)
{
    CfgEnvironment env{"/usr/bin/cobrin", "", "/home/ann", "/etc"};
    // The bare name adds no folder, so the program's place comes from the environment's
    // /usr/bin/cobrin. With an empty xdg_config_home, the user's place is .config under the home
    // folder.
    EXPECT_EQ(cfg_places("cobrin", env),
              (std::vector<std::string>{"lp_cfg", "/usr/bin/lp_cfg", "/home/ann/.config/pickwire/lp_cfg",
                                        "/etc/pickwire/lp_cfg"}));
    env.xdg_config_home = "/home/ann/conf";
    // The path the program was started by and the one in the environment now differ; both folders
    // are listed, the first of them ahead.
    EXPECT_EQ(cfg_places("/opt/pw/cobrin", env),
              (std::vector<std::string>{"lp_cfg", "/opt/pw/lp_cfg", "/usr/bin/lp_cfg", "/home/ann/conf/pickwire/lp_cfg",
                                        "/etc/pickwire/lp_cfg"}));
    env.xdg_config_home = "relative";  // XDG ignores a relative path: ~/.config instead
    env.home = "";
    // Here both paths lead to /usr/bin, which is listed once. With a relative xdg_config_home and
    // no home folder, there is no place for the user at all.
    EXPECT_EQ(cfg_places("/usr/bin/cobrin", env),
              (std::vector<std::string>{"lp_cfg", "/usr/bin/lp_cfg", "/etc/pickwire/lp_cfg"}));
}

TEST(FileExist, NullMissingAndPresent)
{
    ScratchDir dir;
    // Null is a permitted argument and counts as a missing file.
    EXPECT_EQ(file_exist(nullptr), 0);
    EXPECT_EQ(file_exist(dir.file("nothing").c_str()), 0);
    EXPECT_EQ(file_exist(dir.write("here", "x").c_str()), 1);
}

}  // namespace
