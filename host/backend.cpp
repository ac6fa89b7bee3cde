#include "host/backend.h"

#include <cstdio>

#include "host/delay.h"
#include "host/fail.h"
#include "host/interrupt.h"
#include "host/owed_read.h"
#include "host/real_time.h"

namespace host {

bool PortBackend::busy_wait(std::uint64_t) { return true; }

void PortBackend::wait_ms(unsigned ms) { wait_until(monotonic_ns() + ms * 1'000'000ull); }

void PortBackend::wait_s(unsigned s) { wait_until(monotonic_ns() + s * 1'000'000'000ull); }

// A read still owed when the sequence was handed over comes after all of it: no
// wait of the sequence may make it early.
Samples PortBackend::run(const Sequence& sequence)
{
    OwedRead owed = owed_read;
    owed_read = nullptr;
    Samples samples(static_cast<std::size_t>(sequence.samples()));
    using Kind = Sequence::Step::Kind;
    for (const Sequence::Step& step : sequence.steps()) {
        PortCall call;
        switch (step.kind) {
        case Kind::write: out(step.port, step.byte); break;
        case Kind::sample: samples[static_cast<std::size_t>(step.sample)] = in(step.port); break;
        case Kind::rewrite:
            if (rewrites(step, samples))
                out(step.port, step.byte);
            break;
        case Kind::wait: sleep100ns(step.units); break;
        case Kind::wait_ms: delay_ms(step.units); break;
        case Kind::wait_s: sleep_seconds(step.units); break;
        }
    }
    owed_read = owed;
    return samples;
}

void no_such_register(const std::string& backend, int port, int base, int registers)
{
    char text[160];
    std::snprintf(text, sizeof text, "internal error: port 0x%x is none of %s's registers (0x%x-0x%x)", port,
                  backend.c_str(), base, base + registers - 1);
    fail(1, text);
}

namespace {

// No connection open: nothing to write to, and time is the wall clock's.
class IdleBackend final : public PortBackend {
public:
    void out(int, std::uint8_t) override {}
    std::uint8_t in(int) override { return 0xFF; }
};

IdleBackend idle;
std::unique_ptr<PortBackend> installed;
PortBackend* current = &idle;

}  // namespace

PortBackend& io_backend() { return *current; }

// The old backend goes only once nothing points at it any more: a signal handler
// that powers the target down may look for the backend at any moment.
void install_backend(std::unique_ptr<PortBackend> backend)
{
    std::unique_ptr<PortBackend> old = std::move(installed);
    installed = std::move(backend);
    current = installed ? installed.get() : &idle;
}

void remove_backend() { install_backend(nullptr); }

bool backend_installed() { return installed != nullptr; }

}  // namespace host
