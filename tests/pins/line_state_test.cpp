#include "pins/line_state.h"

#include <gtest/gtest.h>

#include <memory>

#include "host/delay.h"
#include "host/io_ports.h"
#include "pins/lp_cfg.h"
#include "support/recording_backend.h"

namespace {

using support::PortAccess;
using support::read;
using support::RecordingBackend;
using support::wrote;
using Log = std::vector<PortAccess>;

// The registers whose bits are set in `slots`, every line of each.
host::LineMask registers_in(unsigned slots)
{
    host::LineMask lines = 0;
    for (int slot = 0; slot < 8; ++slot)
        if ((slots >> slot) & 1)
            lines |= host::register_lines(slot);
    return lines;
}

class ShadowTest : public testing::Test {
protected:
    void SetUp() override { install(0x378); }
    void TearDown() override { lpb.remove(); }
    void install(int base)
    {
        auto owned = std::make_unique<RecordingBackend>(base);
        backend = owned.get();
        lpb.install(std::move(owned));
    }
    // The registers in use (bit i: offset i), and the sense pins, as the port's
    // opening tells the backend and use_wiring the line state.
    void use(unsigned slots, std::initializer_list<int> sense_pins = {})
    {
        lpb.sensed = 0;
        for (int pin : sense_pins)
            lpb.sensed |= host::line_bit(pin & ~pin_inverted);
        backend->use_lines({registers_in(slots), lpb.sensed});
    }
    RecordingBackend* backend = nullptr;
    LineState lpb;
};

TEST_F(ShadowTest, FlushWritesOnlyChangedRegistersInUse)
{
    use(0x05);
    lpb_write(&lpb, 16, 1);
    lpb_flush(&lpb);
    lpb_flush(&lpb);
    EXPECT_EQ(backend->log, (Log{wrote(0x37A, 0x01)}));
}

TEST_F(ShadowTest, InversionAppliesToWritesAndTests)
{
    lpb_write(&lpb, 0x50, 1);
    EXPECT_EQ(lpb.levels & host::line_bit(16), 0u);
    lpb_write(&lpb, 0x50, 0);
    EXPECT_NE(lpb.levels & host::line_bit(16), 0u);

    lpb.known = host::line_bit(15);
    EXPECT_EQ(lpb_test(&lpb, 15), 1);
    EXPECT_EQ(lpb_test(&lpb, 0x4F), 0);
}

TEST_F(ShadowTest, SlotNotInUseIsNeverWritten)
{
    use(0x01);
    lpb_write(&lpb, 16, 1);
    lpb_flush(&lpb);
    EXPECT_TRUE(backend->log.empty());
}

TEST_F(ShadowTest, UnassignedPinChangesNothing)
{
    lpb.levels = 0x5A;
    lpb_write(&lpb, -1, 1);
    lpb_write(&lpb, -1, 0);
    EXPECT_EQ(lpb.levels, 0x5Au);
}

// A refresh reads the input registers in use when a sense pin is tested, both
// of them in register order.
TEST_F(ShadowTest, RefreshReadsOnlyInputsInUseAndOnlyWhenTested)
{
    backend->inputs = {{0x379, 0x78}, {0x37E, 0x10}};
    use(0x01);
    lpb_refresh(&lpb);
    lpb_test(&lpb, 15);
    EXPECT_TRUE(backend->log.empty());

    use(0x43, {52, 14, 15});
    lpb_refresh(&lpb);
    EXPECT_TRUE(backend->log.empty());
    EXPECT_EQ(lpb_test(&lpb, 52), 1);  // CTS, modem status bit 4
    EXPECT_EQ(lpb_test(&lpb, 14), 1);  // ack, status bit 6
    EXPECT_EQ(lpb_test(&lpb, 15), 0);
    EXPECT_EQ(backend->log, (Log{read(0x379, 0x78), read(0x37E, 0x10)}));
}

// A read put off still sees the lines as they were when it was asked for: any
// other port access or wait makes it first, both input registers in slot order.
TEST_F(ShadowTest, AnOwedReadComesBeforeTheNextAccessOrWait)
{
    backend->inputs = {{0x379, 0x80}, {0x37E, 0x10}};
    use(0x43, {15, 52});
    lpb_refresh(&lpb);
    out_byte(lpb, 0x37C, 0x01);
    EXPECT_EQ(backend->log, (Log{read(0x379, 0x80), read(0x37E, 0x10), wrote(0x37C, 0x01)}));

    backend->log.clear();
    use(0x03, {15});
    lpb_refresh(&lpb);
    backend->inputs[0x379] = 0x00;
    host::delay_ms(lpb, 1);
    backend->inputs[0x379] = 0x80;  // changes during the wait
    EXPECT_EQ(lpb_test(&lpb, 15), 0);
    EXPECT_EQ(backend->log, (Log{read(0x379, 0x00)}));
}

// After a flush the input shadow holds its wanted byte (0), whatever a refresh read
// before it; so a refresh that a flush follows is never read at all.
TEST_F(ShadowTest, FlushAfterRefreshClearsTheInputShadow)
{
    backend->inputs = {{0x379, 0x80}};
    use(0x03, {15});
    lpb_refresh(&lpb);
    EXPECT_EQ(lpb_test(&lpb, 15), 1);
    lpb_flush(&lpb);
    EXPECT_EQ(backend->log, (Log{read(0x379, 0x80), wrote(0x379, 0x00)}));

    backend->log.clear();
    lpb_refresh(&lpb);
    lpb_write(&lpb, 0, 1);
    lpb_flush(&lpb);
    EXPECT_EQ(lpb_test(&lpb, 15), 0);
    EXPECT_EQ(backend->log, (Log{wrote(0x378, 0x01)}));

    // A read made, then a refresh that the flush makes moot: the byte read is
    // not written back.
    backend->log.clear();
    lpb_refresh(&lpb);
    lpb_test(&lpb, 15);
    lpb_refresh(&lpb);
    lpb_flush(&lpb);
    EXPECT_EQ(backend->log, (Log{read(0x379, 0x80)}));
}

TEST_F(ShadowTest, LinesInOneRegisterChangeTogetherAndSlotsInOrder)
{
    use(0x1D);               // slots 0, 2, 3, 4
    lpb_write(&lpb, 33, 1);  // RTS
    lpb_write(&lpb, 32, 1);  // DTR
    lpb_write(&lpb, 30, 1);  // TxD
    lpb_write(&lpb, 3, 1);   // d3
    lpb_flush(&lpb);
    EXPECT_EQ(backend->log, (Log{wrote(0x378, 0x08), wrote(0x37B, 0x40), wrote(0x37C, 0x03)}));
}

// The bit-bang slot on the simulated board holds outputs and sense inputs in
// one byte: a refresh owes its read only when a sense pin is on it, and a flush
// still writes an output change there while a read is owed.
TEST_F(ShadowTest, LinesSlotIsReadOnlyWithASensePinOnIt)
{
    install(0);
    use(0x21);  // slots 0 and 5
    backend->inputs = {{5, 0x04}};
    lpb_write(&lpb, 40, 1);
    lpb_flush(&lpb);
    lpb_refresh(&lpb);
    lpb_test(&lpb, 42);
    EXPECT_EQ(backend->log, (Log{wrote(5, 0x01)}));

    backend->log.clear();
    use(0x21, {42});  // data_f = 42, in the bit-bang slot
    lpb_refresh(&lpb);
    lpb_write(&lpb, 41, 1);
    lpb_flush(&lpb);
    lpb_refresh(&lpb);
    EXPECT_EQ(lpb_test(&lpb, 42), 1);
    EXPECT_EQ(lpb_test(&lpb, 0x40 | 42), 0);
    EXPECT_EQ(backend->log, (Log{wrote(5, 0x03), read(5, 0x04)}));
}

// A PCI card's base is above 0x7FFF: lp_cfg's 16-bit number, a negative field,
// reaches the backend as the address it was opened with.
TEST_F(ShadowTest, HighBaseReachesTheBackendAsItsAddress)
{
    install(0xD010);
    backend->inputs = {{0xD011, 0x80}};
    use(0x07, {15});
    lpb_write(&lpb, 16, 1);
    lpb_flush(&lpb);
    lpb_refresh(&lpb);
    lpb_test(&lpb, 15);
    EXPECT_EQ(backend->log, (Log{wrote(0xD012, 0x01), read(0xD011, 0x80)}));
}

}  // namespace
