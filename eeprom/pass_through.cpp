#include "eeprom/pass_through.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "device/chip_table.h"
#include "device/connection.h"
#include "device/i2c_master.h"
#include "device/lines.h"
#include "device/programmer.h"
#include "eeprom/eeprom24.h"
#include "host/delay.h"
#include "host/progress.h"
#include "pins/lp_cfg.h"

namespace {

constexpr int most_pulses = 32767;
constexpr unsigned reset_hold_us = 100000;  // MCLR held low, so that the loader starts afresh
using namespace thru_pulses;

// One pulse of the clock, and what data in read while the clock was high.
PinSample pulse_sampled(Programmer& p)
{
    set_line(p, p.wiring.clock, 1);
    flush_lines(p);
    PinSample level = sample_line(p, p.wiring.data_f);
    set_line(p, p.wiring.clock, 0);
    flush_lines(p);
    return level;
}

int pulse(Programmer& p)
{
    begin_frame(p);
    PinSample level = pulse_sampled(p);
    end_frame(p);
    return level_of(p, level);
}

// Traces wait for the lines gathered before them, so that they keep their order
// with those that show sampled levels.
void trace_text(Programmer& p, std::string text)
{
    FrameTraceLine line;
    line.text = std::move(text);
    line.mark = frame_mark(p);
    trace_frame(p, std::move(line));
}

void data_out(Programmer& p, int level)
{
    set_line(p, p.wiring.data, level);
    flush_lines(p);
}

// Pulses until data in reads `dcmp`; `answered` tells whether it did.
int handshake_count(Programmer& p, int dcmp, bool& answered)
{
    answered = false;
    if (p.failed())
        return 0;
    set_line(p, p.wiring.clock, 0);
    flush_lines(p);
    if (p.verbose() > 2)
        std::fputs("(", stderr);
    int n = 0;
    int level;
    do {
        level = pulse(p);
        ++n;
        if (p.verbose() > 2)
            std::fprintf(stderr, "%d", level);
    } while (level != dcmp && n < most_pulses);
    if (p.verbose() > 2)
        std::fputs(")\n", stderr);
    answered = level == dcmp;
    return n;
}

// A transfer's handshake: a loader that never answers ends the transfer, instead
// of it going on for minutes of pulses and reporting success.
int handshake(Programmer& p)
{
    bool answered = false;
    int n = handshake_count(p, 0, answered);
    if (!answered && p.failed())
        throw LoaderSilent();  // the port failed: the run ends with that
    if (!answered) {
        host::progress_pause();
        std::fprintf(stderr,
                     "\nthe loader in the PIC does not answer: no handshake within %d clock pulses "
                     "(is the loader programmed into the PIC, and the 24C16 wired to it?)\n",
                     most_pulses);
        throw LoaderSilent();
    }
    return n;
}

// The end of a byte sent: its burst, data released, the handshake.
int byte_sent(Programmer& p)
{
    clock_burst(p, after_byte, "--");
    data_out(p, 1);
    return handshake(p);
}

void send_chunk(Programmer& p, int adr, const std::uint8_t* bytes, int cnt)
{
    if (p.verbose() > 2)
        write_ver_errEE("[wr: ", bytes, static_cast<std::uint16_t>(adr), static_cast<std::uint16_t>(cnt));
    ThruSendaddr(p, i2c_control_write, adr);
    clock_burst(p, before_byte, "--");
    for (int j = 0; j < cnt; ++j) {
        bool last = j == cnt - 1;
        SendData(p, bytes[j], !last, bit_clocks);
        int n = byte_sent(p);
        char mark = last ? ':' : (p.verbose() > 1 ? ' ' : '.');
        if (p.verbose() > 1) {
            std::fprintf(stderr, "sent 0x%x clock_cnt=%d %c\n", bytes[j], n, mark);
        } else if (p.verbose() == 1) {
            std::fprintf(stderr, "%c", mark);
            std::fflush(stderr);
        }
    }
    if (p.verbose() == 1)
        std::fputs("\n", stderr);
}

}  // namespace

const chip_info& eeprom_behind_the_pic() { return chips[chip_row(2416)]; }

// The bursts are gathered: nothing in them depends on what data in reads.
void clock_burst(Programmer& p, int pulses, const char* label)
{
    begin_frame(p);
    FrameTraceLine line;
    bool traced = p.verbose() >= 2;
    for (int k = 0; k < pulses; ++k) {
        PinSample level = pulse_sampled(p);
        if (traced)
            line.levels.push_back(level);
    }
    if (traced) {
        line.kind = FrameTraceLine::Kind::burst;
        line.text = label;
        line.verbose = p.verbose();
        line.mark = line.levels.empty() ? frame_mark(p) : line.levels.back();
        trace_frame(p, std::move(line));
    }
    end_frame(p);
}

int GetAck(Programmer& p, int dcmp)
{
    bool answered = false;
    return handshake_count(p, dcmp, answered);
}

void SendData(Programmer& p, int val, int contdata, int nclks)
{
    begin_frame(p);
    for (int bit = 0; bit < 8; ++bit) {
        clock_burst(p, nclks + 1, "");
        int b = (val >> bit) & 1;
        if (p.verbose() > 2)
            trace_text(p, b ? "W1" : "W0");
        data_out(p, b);
    }
    clock_burst(p, nclks - 3, "");  // the end flag's burst is 4 pulses shorter than a bit's
    int end = contdata ? 0 : 1;
    if (p.verbose() > 2)
        trace_text(p, end ? "END=1" : "END=0");
    data_out(p, end);
    end_frame(p);
}

// Each bit is the level data in showed before its burst.
int RecvData(Programmer& p, int nclks)
{
    begin_frame(p);
    std::vector<PinSample> bits;
    for (int bit = 0; bit < 8; ++bit) {
        PinSample b = sample_line(p, p.wiring.data_f);
        bits.push_back(b);
        if (p.verbose() > 2) {
            FrameTraceLine line;
            line.kind = FrameTraceLine::Kind::level;
            line.text = "R";
            line.mark = b;
            trace_frame(p, std::move(line));
        }
        clock_burst(p, nclks + 1, "");
    }
    end_frame(p);
    int byte = 0;
    for (int bit = 0; bit < 8; ++bit)
        byte |= (level_of(p, bits[static_cast<std::size_t>(bit)]) ? 1 : 0) << bit;
    return byte;
}

void ThruPower(Programmer& p)
{
    set_line(p, p.wiring.mclr, 0);
    flush_lines(p);
    host::usleep(p.lines, reset_hold_us);
    set_line(p, p.wiring.power, 1);
    set_line(p, p.wiring.data, 1);
    set_line(p, p.wiring.clock, 0);
    flush_lines(p);
}

void ThruSendaddr(Programmer& p, int comm, int addr)
{
    ThruPower(p);
    int n = handshake(p);
    if (p.verbose() > 1)
        std::fprintf(stderr, "wait ACK: clock_cnt=%d\n", n);
    data_out(p, 1);
    clock_burst(p, before_control, "--");
    int ctrl = comm | ((addr >> 7) & eeprom_behind_the_pic().i2c.block_bits);
    SendData(p, ctrl, 1, bit_clocks);
    n = byte_sent(p);
    if (p.verbose() > 1)
        std::fprintf(stderr, "sent 0x%0x, clock_cnt=%d\n", ctrl, n);
    clock_burst(p, before_byte, "--");
    SendData(p, addr & 0xFF, 1, bit_clocks);
    n = byte_sent(p);
    if (p.verbose() > 1)
        std::fprintf(stderr, "sent 0x%02x, clock_cnt=%d\n", addr & 0xFF, n);
    if (p.verbose() == 1 && addr % 16 != 0)
        std::fprintf(stderr, "Address=0x%04x ", addr);
}

// Chunks end at the 24C16's 16-byte pages, as for the I2C load: the loader
// writes each chunk as one page write.
void programEEWrThru(Programmer& p, int addr, int count, const std::uint8_t* ibuf)
{
    const chip_info& eeprom = eeprom_behind_the_pic();
    const int limit = p.EEWrThru ? eeprom.eeprom_size : p.chip_p->eeprom_size;
    const int page = eeprom.i2c.page_size;
    for (int i = addr; i < addr + count;) {
        int cnt = std::min({addr + count - i, page, page - i % page});
        if (i < limit)
            send_chunk(p, i, ibuf + (i - addr), cnt);
        i += cnt;
        host::progress_advance(cnt);
    }
    p.prog_w += count;
}

void ReadThru(Programmer& p, std::uint16_t adr, std::uint8_t* data, int len)
{
    len = std::min<int>(len, eeprom_behind_the_pic().eeprom_size);
    ThruSendaddr(p, i2c_control_read, adr);
    for (unsigned i = adr; i < static_cast<unsigned>(adr) + static_cast<unsigned>(len); ++i) {
        if (p.verbose() == 1 && i % 16 == 0)
            std::fprintf(stderr, "\nAddress=0x%04x ", i);
        clock_burst(p, before_read, "--");
        int byte = RecvData(p, bit_clocks);
        clock_burst(p, after_read, "--");
        data_out(p, 1);
        int n = handshake(p);
        data[i - adr] = static_cast<std::uint8_t>(byte);
        host::progress_advance();
        if (p.verbose() == 1)
            std::fprintf(stderr, " %02x", byte);
        if (p.verbose() > 1)
            std::fprintf(stderr, "read[0x%04x]=0x%02x clkcnt=%d\n", i, byte, n);
    }
    if (p.verbose() == 1)
        std::fputs("\n", stderr);
}
