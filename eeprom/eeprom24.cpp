#include "eeprom/eeprom24.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "device/chip_table.h"
#include "device/i2c_master.h"
#include "device/programmer.h"
#include "eeprom/intel_hex.h"
#include "eeprom/pass_through.h"
#include "eeprom/pass_through_readback.h"
#include "host/progress.h"

namespace {

// Pages as the selected chip's row has them.
int page_size(const Programmer& p) { return p.chip_p->i2c.page_size; }

// One page write and its wait; false when the chip never acknowledged again.
bool write_page(Programmer& p, int adr, const std::uint8_t* data, int count)
{
    i2c_pagewrite(p, static_cast<std::uint16_t>(adr), data, static_cast<std::uint16_t>(count));
    return i2c_wait_ready(p, p.chip_p->i2c.write_time_us);
}

// Reads the page back; false, after the two verify lines, when it differs.
bool verify_page(Programmer& p, int adr, const std::uint8_t* want, int count)
{
    std::vector<std::uint8_t> rbuf(static_cast<std::size_t>(count));
    i2c_seqread(p, static_cast<std::uint16_t>(adr), rbuf.data(), count);
    if (p.failed() || std::equal(want, want + count, rbuf.begin()))
        return true;  // a failed run ends with its own failure
    host::progress_pause();
    write_ver_errEE("     ", want, static_cast<std::uint16_t>(adr), static_cast<std::uint16_t>(count));
    write_ver_errEE("ERR: ", rbuf.data(), static_cast<std::uint16_t>(adr), static_cast<std::uint16_t>(count));
    return false;
}

void no_acknowledge(int adr)
{
    host::progress_pause();
    std::fprintf(stderr, "page 0x%04x: the chip did not acknowledge after its write cycle\n", adr);
}

// Every page is read back after its write cycle: a chip whose WP pin is high
// acknowledges a page write and keeps its old bytes.
bool write_and_verify(Programmer& p, int adr, const std::uint8_t* data, int count)
{
    bool good = write_page(p, adr, data, count);
    if (p.failed())
        return true;
    if (!good)
        no_acknowledge(adr);
    return verify_page(p, adr, data, count) && good;
}

unsigned load_limit(const Programmer& p)
{
    return p.EEWrThru ? eeprom_behind_the_pic().eeprom_size : p.chip_p->eeprom_size;
}

// One sequential read, as the whole dump has always been; on a terminal, in
// parts that the progress line can follow.
void seqread_in_steps(Programmer& p, std::uint16_t adr, std::uint8_t* data, int len)
{
    constexpr int step = 128;
    if (!host::progress_shown()) {
        i2c_seqread(p, adr, data, len);
        return;
    }
    for (int done = 0; done < len && !p.failed(); done += step) {
        int n = std::min(step, len - done);
        i2c_seqread(p, static_cast<std::uint16_t>(adr + done), data + done, n);
        host::progress_advance(n);
    }
}

}  // namespace

void write_ver_errEE(const char* s, const std::uint8_t* buf, std::uint16_t adr, std::uint16_t len)
{
    std::fprintf(stderr, "%s %04x", s, adr);
    for (std::uint16_t i = 0; i < len; ++i)
        std::fprintf(stderr, " %02x", buf[i]);
    std::fprintf(stderr, "\n");
}

int fill_eeprom24(Programmer& p, std::uint16_t val)
{
    int failed = 0;
    const int page = page_size(p);
    std::vector<std::uint8_t> ibuf(static_cast<std::size_t>(page));
    for (int k = 0; k < page; ++k)
        ibuf[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(val <= 0xFF ? val : k);
    unsigned i = 0;
    host::progress_begin("filling", p.chip_p->eeprom_size, "bytes", p.verbose());
    for (; i < p.chip_p->eeprom_size && !p.failed(); i += page, host::progress_advance(page)) {
        if (val > 0xFF) {
            ibuf[0] = static_cast<std::uint8_t>(i >> 8);
            ibuf[1] = static_cast<std::uint8_t>(i & 0xFF);
        }
        failed += !write_and_verify(p, static_cast<int>(i), ibuf.data(), page);
    }
    host::progress_end();
    p.prog_w += static_cast<int>(i);
    return failed;
}

// Chunks end at the chip's page boundaries: a write that crossed one would wrap
// inside the page.
int programEE(Programmer& p, int addr, int count, const std::uint8_t* ibuf)
{
    int failed = 0;
    const int page = page_size(p);
    for (int i = addr; i < addr + count && !p.failed();) {
        int cnt = std::min({addr + count - i, page, page - i % page});
        const std::uint8_t* chunk = ibuf + (i - addr);
        if (static_cast<unsigned>(i) < p.chip_p->eeprom_size && p.comparing_only()) {
            // The page is read and shown as a verify shows it, and nothing is written.
            p.read_w += cnt;
            failed += !verify_page(p, i, chunk, cnt);
        } else if (static_cast<unsigned>(i) < p.chip_p->eeprom_size) {
            if (p.verbose() > 1)
                write_ver_errEE("[wr: ", chunk, static_cast<std::uint16_t>(i), static_cast<std::uint16_t>(cnt));
            bool good = write_and_verify(p, i, chunk, cnt);
            if (good && p.verbose() > 1 && !p.failed())
                write_ver_errEE("[rd: ", chunk, static_cast<std::uint16_t>(i), static_cast<std::uint16_t>(cnt));
            failed += !good;
        }
        i += cnt;
        host::progress_advance(cnt);
    }
    if (!p.comparing_only())
        p.prog_w += count;
    return failed;
}

namespace {

// Bytes past the chip would be dropped, or wrap onto its first bytes: the file is
// refused before anything is written.
host::Status check_fits(const Programmer& p, const std::vector<HexLine>& lines, unsigned size, const std::string& name)
{
    for (const HexLine& line : lines) {
        if (!line.record || line.record->type != HexType::data || line.record->length == 0)
            continue;
        unsigned last = line.record->address + line.record->length - 1u;
        if (last >= size)
            return input_refused(name, line.number,
                                 "bytes up to " + std::to_string(last) + ", but the " +
                                     (p.EEWrThru ? std::string("24C16 behind the PIC") : std::string(p.chip_p->name)) +
                                     " takes " + std::to_string(size));
    }
    return {};
}

// Over the pass-through link, the bytes are also noted for the read-back after the load.
int write_record(Programmer& p, const HexRecord& r, int count, WantedBytes& wanted)
{
    if (!p.EEWrThru)
        return programEE(p, r.address, count, r.data.data());
    programEEWrThru(p, r.address, count, r.data.data());
    std::copy(r.data.begin(), r.data.begin() + count, wanted.begin() + r.address);
    return 0;
}

}  // namespace

host::Result<int> programEEIntel(Programmer& p, std::FILE* fp, int, const std::string& name)
{
    int failed = 0;
    const unsigned addrmax = load_limit(p);
    WantedBytes wanted(p.EEWrThru ? addrmax : 0, -1);
    host::Result<std::vector<HexLine>> read = read_hex_file(fp, name, 1);
    if (!read)
        return read.error();
    const std::vector<HexLine>& lines = *read;
    if (host::Status fits = check_fits(p, lines, addrmax, name); !fits)
        return fits.error();
    long bytes = 0;
    for (const HexLine& line : lines)
        bytes += line.record && line.record->type == HexType::data ? line.record->length : 0;
    host::progress_begin("loading", bytes, "bytes", p.verbose());
    for (const HexLine& line : lines) {
        if (p.failed())
            break;
        if (p.verbose())
            std::fprintf(stderr, "--- read <%s>\n", line.text.c_str());
        if (!line.record || line.record->type != HexType::data)
            continue;
        const HexRecord& r = *line.record;
        if (r.address >= addrmax)
            continue;
        if (p.verbose())
            std::fprintf(stderr, "(p) Writing %d words at addr 0x%04x\n", r.length, r.address);
        int count = std::min<int>(r.length, static_cast<int>(addrmax - r.address));
        if (count == 0)
            continue;
        failed += write_record(p, r, count, wanted);
    }
    host::progress_end();
    if (p.EEWrThru && !p.failed())
        failed += verify_thru(p, wanted);
    return failed;
}

void dumphexEEData(Programmer& p, std::uint16_t min_addr, std::uint16_t max_addr, int format)
{
    min_addr = static_cast<std::uint16_t>(min_addr & ~1u);
    if (max_addr & 1)
        max_addr = static_cast<std::uint16_t>((max_addr & ~1u) + 2);
    const int length = max_addr - min_addr;
    std::vector<std::uint8_t> bbuf(static_cast<std::size_t>(length) + 1, 0);
    host::progress_begin("reading", length, "bytes", p.verbose());
    if (length > 0) {
        if (p.EEWrThru)
            ReadThru(p, min_addr, bbuf.data(), length);
        else
            seqread_in_steps(p, min_addr, bbuf.data(), length);
    }
    host::progress_end();
    if (p.failed())
        return;  // nothing read is written
    std::uint16_t words[8];
    int n = 0;
    int beg_addr = min_addr / 2;
    for (int i = 0; i < length; i += 2) {
        words[n++] = static_cast<std::uint16_t>(bbuf[i] | (bbuf[i + 1] << 8));
        if (n == 8) {
            write_hex_record(stdout, 8, beg_addr, words, format);
            beg_addr += 8;
            n = 0;
        }
    }
    if (n)
        write_hex_record(stdout, n, beg_addr, words, format);
}
