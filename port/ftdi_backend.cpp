#include "port/ftdi_backend.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <vector>

#include "host/delay.h"
#include "host/fail.h"
#include "host/interrupt.h"
#include "host/port.h"
#include "host/real_time.h"

namespace host {

namespace {

using Kind = Sequence::Step::Kind;

std::uint64_t wait_ns(const Sequence::Step& step)
{
    switch (step.kind) {
    case Kind::wait: return step.units * 100ull;
    case Kind::wait_ms: return step.units * 1'000'000ull;
    case Kind::wait_s: return step.units * 1'000'000'000ull;
    default: return 0;
    }
}

}  // namespace

// Bytes to write, then a wait of the host's.
struct FtdiBackend::Piece {
    std::vector<std::uint8_t> bytes;
    std::uint64_t wait_after_ns = 0;
};

// A sequence as the chip clocks it: the bytes to write, split where the host
// waits, and for each sample the byte whose read-back holds it: the chip reads
// the pins before it applies a byte, so a state is sampled by the byte after it.
class FtdiBackend::Stream {
public:
    explicit Stream(std::uint8_t state) : state_(state) {}

    void set(std::uint8_t state)
    {
        settle_wait();
        state_ = state;
        push();
    }
    void sample(int number)
    {
        settle_wait();
        samples_.resize(std::max<std::size_t>(samples_.size(), static_cast<std::size_t>(number) + 1));
        samples_[static_cast<std::size_t>(number)] = position();
        sampled_until_ = position() + 1;
    }
    void wait(std::uint64_t ns) { waiting_ns_ += ns; }
    // The last sample needs the byte after it.
    std::vector<Piece> finish()
    {
        settle_wait();
        while (position() < sampled_until_)
            push();
        return std::move(pieces_);
    }
    // The read-back index of each sample.
    const std::vector<std::size_t>& samples() const { return samples_; }

private:
    std::size_t position() const { return written_; }
    void push()
    {
        if (pieces_.empty() || pieces_.back().wait_after_ns)
            pieces_.push_back({});
        pieces_.back().bytes.push_back(state_);
        ++written_;
    }
    // A short wait is the state held; a long one is the host's, after what is
    // written so far has been clocked out (and sampled).
    void settle_wait()
    {
        std::uint64_t ns = waiting_ns_;
        waiting_ns_ = 0;
        if (ns == 0)
            return;
        if (ns < host_wait_ns) {
            for (std::uint64_t held = 0; held < ns; held += byte_ns)
                push();
            return;
        }
        while (position() < sampled_until_)
            push();
        if (pieces_.empty())
            pieces_.push_back({});
        pieces_.back().wait_after_ns += ns;
    }

    std::uint8_t state_;
    std::vector<Piece> pieces_;
    std::vector<std::size_t> samples_;
    std::size_t written_ = 0;
    std::size_t sampled_until_ = 0;
    std::uint64_t waiting_ns_ = 0;
};

FtdiBackend::FtdiBackend(std::unique_ptr<FtdiCalls> calls, std::string device, FtdiOutputs outputs)
    : calls_(std::move(calls)),
      device_(std::move(device)),
      outputs_(outputs)
{}

FtdiBackend::~FtdiBackend() { close(); }

void FtdiBackend::lost(const char* what)
{
    failed({1, device_ + ": " + what + " failed: " + calls_->error_string() +
                   " (was the adapter unplugged? plug it in again and rerun)"});
}

void FtdiBackend::send(const std::uint8_t* bytes, int size)
{
    check_in_flight(static_cast<std::size_t>(size));
    ++counts_.transfers;
    ++counts_.writes;
    counts_.bytes_written += static_cast<std::uint64_t>(size);
    if (calls_->write(bytes, size) != size)
        lost("writing to the chip");
    unread_ += static_cast<std::size_t>(size);
}

// Past the bound a write may stall half taken, with the target powered. The
// write still goes (it may be the power-down's); the run fails.
void FtdiBackend::check_in_flight(std::size_t more)
{
    assert(unread_ + more <= in_flight_room && "more bytes in flight than the chip holds");
    if (unread_ + more > in_flight_room)
        failed({1, device_ + ": internal error: " + std::to_string(unread_ + more) +
                       " bytes written and not read back, more than the " + std::to_string(in_flight_room) +
                       " the chip holds"});
}

void FtdiBackend::purge()
{
    calls_->purge();
    unread_ = 0;
    stale_ = 0;
}

// The chip sends its samples as it clocks: a read may bring only part of them,
// or none yet. One that brings none for a whole second never will: the chip has
// stopped clocking, and waiting on would hang the run with the target powered.
// Samples that never came read 0.
void FtdiBackend::receive(std::uint8_t* bytes, int size)
{
    std::uint64_t last_progress = monotonic_ns();
    for (int got = 0; got < size;) {
        ++counts_.transfers;
        int n = calls_->read(bytes + got, size - got);
        bool given_up = n < 0 || (n == 0 && interrupted_while_silent());
        if (n < 0)
            lost("reading from the chip");
        if (n > 0) {
            last_progress = monotonic_ns();
            unread_ -= static_cast<std::size_t>(std::min(n, size - got));
        }
        else if (!given_up && monotonic_ns() - last_progress > silent_chip_ns) {
            fell_silent(got, size);
            given_up = true;
        }
        if (given_up) {
            std::fill(bytes + got, bytes + size, std::uint8_t{0});
            return;
        }
        got += n;
    }
}

void FtdiBackend::fell_silent(int got, int size)
{
    purge();  // room for the power-down's writes
    failed({1, device_ + ": the chip sent back " + std::to_string(got) + " of " + std::to_string(size) +
                   " samples and then nothing for a second (was the adapter unplugged, or is it no FT232R, "
                   "FT2232 or FT232H? plug it in again and rerun)"});
}

// A signal while the chip sends nothing ends the run at once, inside this port
// call: the samples may never come. What the chip still owes is dropped first,
// so that the power-down's writes have room; the power-down at the end of a run
// waits for no samples of its own (true): they are moot.
bool FtdiBackend::interrupted_while_silent()
{
    if (interrupt_pending()) {
        purge();
        stop_now_if_interrupted();
    }
    return powering_down_at_end();
}

// A real chip is still clocking out what was just written (`in_flight_ns`) when
// the write returns; a fake one has clocked it already.
void FtdiBackend::host_wait(std::uint64_t ns, std::uint64_t in_flight_ns)
{
    if (!calls_->lets_time_pass(ns))
        wait_until(monotonic_ns() + in_flight_ns + ns);
}

void FtdiBackend::drive(LineMask levels, DriveHints hints)
{
    Sequence one;
    one.drive(levels, hints);
    Samples none;
    run(one, none, {}, 0);
}

LineMask FtdiBackend::sense()
{
    Sequence one;
    int sample = one.sample();
    Samples samples;
    run(one, samples, {}, 0);
    return samples[static_cast<std::size_t>(sample)];
}

// Reads back every byte in flight, dropping the samples of earlier runs' bytes.
// What a chip that stopped sending still owes is left for later runs to drop.
void FtdiBackend::read_unread(std::vector<std::uint8_t>& read_back)
{
    std::size_t at = read_back.size();
    std::size_t stale = stale_;
    read_back.resize(at + unread_);
    receive(read_back.data() + at, static_cast<int>(unread_));
    read_back.erase(read_back.begin() + static_cast<std::ptrdiff_t>(at),
                    read_back.begin() + static_cast<std::ptrdiff_t>(at + stale));
    stale_ = unread_;
}

// Pieces are written one after the other, each followed by its host wait, the
// read-backs read whenever the next bytes would not fit in flight. False once
// the run stops: the first failure stops it; one that failed before tries every
// piece.
bool FtdiBackend::write_pieces(const std::vector<Piece>& pieces, std::vector<std::uint8_t>& read_back)
{
    const bool failed_before = failure() != nullptr;
    for (const Piece& piece : pieces) {
        for (std::size_t at = 0; at < piece.bytes.size();) {
            if (unread_ == in_flight_room)
                read_unread(read_back);
            std::size_t n = std::min(piece.bytes.size() - at, in_flight_room - unread_);
            send(piece.bytes.data() + at, static_cast<int>(n));
            at += n;
            if (!failed_before && failure())
                return false;
        }
        if (!piece.bytes.empty())
            state_ = piece.bytes.back();
        if (piece.wait_after_ns)
            host_wait(piece.wait_after_ns, piece.bytes.size() * byte_ns);
    }
    return true;
}

// The samples are read when the run has some; otherwise its bytes' read-backs
// stay in flight, for a later run to read with its own.
void FtdiBackend::run(const Sequence& sequence, Samples& samples, const LoopCalibration&, int)
{
    samples.assign(static_cast<std::size_t>(sequence.samples()), 0);
    Stream stream(state_);
    std::uint8_t known = known_;
    int unread_sample = -1;  // the last sample, when no byte was written after it
    int samples_taken = 0;
    for (const Sequence::Step& step : sequence.steps()) {
        switch (step.kind) {
        case Kind::drive: {
            auto byte = static_cast<std::uint8_t>(step.levels);
            if (!step.hints.rewrite_all && unread_sample < 0 && byte == known)
                break;
            stream.set(byte);
            known = byte;
            unread_sample = -1;
            break;
        }
        case Kind::sample:
            unread_sample = samples_taken++;
            stream.sample(unread_sample);
            break;
        default: stream.wait(wait_ns(step)); break;
        }
    }
    std::vector<Piece> pieces = stream.finish();
    const bool failed_before = failure() != nullptr;
    std::vector<std::uint8_t> read_back;
    bool going = write_pieces(pieces, read_back);
    if (going && !samples.empty() && unread_)
        read_unread(read_back);
    stale_ = unread_;
    if (!going || (!failed_before && failure()))
        return;
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = read_back[stream.samples()[i]];
    known_ = unread_sample < 0 ? known : static_cast<std::uint8_t>(samples[static_cast<std::size_t>(unread_sample)]);
}

bool FtdiBackend::busy_wait(std::uint64_t ns) { return !calls_->lets_time_pass(ns); }

void FtdiBackend::wait_ms(unsigned ms) { host_wait(ms * 1'000'000ull); }

void FtdiBackend::wait_s(unsigned s) { host_wait(s * 1'000'000'000ull); }

}  // namespace host
