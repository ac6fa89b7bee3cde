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

class ShadowTest : public testing::Test {
protected:
    void SetUp() override
    {
        lpb.base = 0x378;
        auto owned = std::make_unique<RecordingBackend>();
        backend = owned.get();
        lpb.install(std::move(owned));
    }
    void TearDown() override { lpb.remove(); }
    RecordingBackend* backend = nullptr;
    LineState lpb;
};

TEST_F(ShadowTest, FlushWritesOnlyChangedRegistersInUse)
{
    lpb.ports_in_use = 0x05;
    lpb_write(&lpb, 16, 1);
    lpb_flush(&lpb);
    lpb_flush(&lpb);
    EXPECT_EQ(backend->log, (Log{wrote(0x37A, 0x01)}));
}

TEST_F(ShadowTest, InversionAppliesToWritesAndTests)
{
    lpb_write(&lpb, 0x50, 1);
    EXPECT_EQ(lpb.wanted[2] & 1, 0);
    lpb_write(&lpb, 0x50, 0);
    EXPECT_EQ(lpb.wanted[2] & 1, 1);

    lpb.last[1] = 0x80;
    EXPECT_EQ(lpb_test(&lpb, 15), 1);
    EXPECT_EQ(lpb_test(&lpb, 0x4F), 0);
}

TEST_F(ShadowTest, SlotNotInUseIsNeverWritten)
{
    lpb.ports_in_use = 0x01;
    lpb_write(&lpb, 16, 1);
    EXPECT_EQ(lpb.wanted[2], 1);
    lpb_flush(&lpb);
    EXPECT_TRUE(backend->log.empty());
}

TEST_F(ShadowTest, UnassignedPinChangesNothing)
{
    lpb.wanted[0] = 0x5A;
    lpb_write(&lpb, -1, 1);
    lpb_write(&lpb, -1, 0);
    EXPECT_EQ(lpb.wanted[0], 0x5A);
    for (int slot = 1; slot < register_slots; ++slot)
        EXPECT_EQ(lpb.wanted[slot], 0);
}

// A refresh reads an input register in use when one of its pins is tested, and
// then only that one.
TEST_F(ShadowTest, RefreshReadsOnlyInputsInUseAndOnlyWhenTested)
{
    backend->inputs = {{0x379, 0x78}, {0x37E, 0x10}};
    lpb.ports_in_use = 0x01;
    lpb_refresh(&lpb);
    lpb_test(&lpb, 15);
    EXPECT_TRUE(backend->log.empty());

    lpb.ports_in_use = 0x43;
    lpb_refresh(&lpb);
    EXPECT_TRUE(backend->log.empty());
    EXPECT_EQ(lpb_test(&lpb, 52), 1);  // CTS, modem status bit 4
    EXPECT_EQ(lpb_test(&lpb, 14), 1);  // ack, status bit 6
    EXPECT_EQ(lpb_test(&lpb, 15), 0);
    EXPECT_EQ(backend->log, (Log{read(0x37E, 0x10), read(0x379, 0x78)}));
    EXPECT_EQ(lpb.last[1], 0x78);
    EXPECT_EQ(lpb.last[6], 0x10);
}

// A read put off still sees the lines as they were when it was asked for: any
// other port access or wait makes it first, both input registers in slot order.
TEST_F(ShadowTest, AnOwedReadComesBeforeTheNextAccessOrWait)
{
    backend->inputs = {{0x379, 0x80}, {0x37E, 0x10}};
    lpb.ports_in_use = 0x43;
    lpb_refresh(&lpb);
    out_byte(lpb, 0x37C, 0x01);
    EXPECT_EQ(backend->log, (Log{read(0x379, 0x80), read(0x37E, 0x10), wrote(0x37C, 0x01)}));

    backend->log.clear();
    lpb.ports_in_use = 0x03;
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
    lpb.ports_in_use = 0x03;
    lpb_refresh(&lpb);
    EXPECT_EQ(lpb_test(&lpb, 15), 1);
    lpb_flush(&lpb);
    EXPECT_EQ(lpb.last[1], 0);
    EXPECT_EQ(backend->log, (Log{read(0x379, 0x80), wrote(0x379, 0x00)}));

    backend->log.clear();
    lpb_refresh(&lpb);
    lpb_write(&lpb, 0, 1);
    lpb_flush(&lpb);
    EXPECT_EQ(lpb_test(&lpb, 15), 0);
    EXPECT_EQ(backend->log, (Log{wrote(0x378, 0x01)}));
}

TEST_F(ShadowTest, LinesInOneRegisterChangeTogetherAndSlotsInOrder)
{
    lpb.ports_in_use = 0x1D;  // slots 0, 2, 3, 4
    lpb_write(&lpb, 33, 1);   // RTS
    lpb_write(&lpb, 32, 1);   // DTR
    lpb_write(&lpb, 30, 1);   // TxD
    lpb_write(&lpb, 3, 1);    // d3
    lpb_flush(&lpb);
    EXPECT_EQ(backend->log, (Log{wrote(0x378, 0x08), wrote(0x37B, 0x40), wrote(0x37C, 0x03)}));
}

// The lines slot (GPIO lines) holds outputs and sense inputs in one byte: a
// refresh owes its read only when a sense pin is on it, and a flush still writes
// an output change there while a read is owed.
TEST_F(ShadowTest, LinesSlotIsReadOnlyWithASensePinOnIt)
{
    lpb.base = 0;
    lpb.ports_in_use = 0x21;  // slots 0 and 5
    backend->inputs = {{5, 0x04}};
    lpb_write(&lpb, 40, 1);
    lpb_flush(&lpb);
    lpb_refresh(&lpb);
    lpb_test(&lpb, 42);
    EXPECT_EQ(backend->log, (Log{wrote(5, 0x01)}));

    backend->log.clear();
    lpb.sensed = 1 << 5;  // data_f = 42, in the lines slot
    lpb_refresh(&lpb);
    lpb_write(&lpb, 41, 1);
    lpb_flush(&lpb);
    lpb_refresh(&lpb);
    EXPECT_EQ(lpb_test(&lpb, 42), 1);
    EXPECT_EQ(lpb_test(&lpb, 0x40 | 42), 0);
    EXPECT_EQ(backend->log, (Log{wrote(5, 0x03), read(5, 0x04)}));
}

// A PCI card's base is above 0x7FFF: lp_cfg's 16-bit number, a negative field.
TEST_F(ShadowTest, HighBaseReachesTheBackendAsItsAddress)
{
    lpb.base = static_cast<std::int16_t>(0xD010);
    backend->inputs = {{0xD011, 0x80}};
    lpb.ports_in_use = 0x07;
    lpb_write(&lpb, 16, 1);
    lpb_flush(&lpb);
    lpb_refresh(&lpb);
    lpb_test(&lpb, 15);
    EXPECT_EQ(backend->log, (Log{wrote(0xD012, 0x01), read(0xD011, 0x80)}));
}

}  // namespace
