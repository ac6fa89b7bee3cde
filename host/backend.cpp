#include "host/backend.h"

#include "host/delay.h"
#include "host/fail.h"
#include "host/interrupt.h"
#include "host/port.h"
#include "host/real_time.h"

namespace host {

bool PortBackend::busy_wait(std::uint64_t) { return true; }

void PortBackend::wait_ms(unsigned ms) { wait_until(monotonic_ns() + ms * 1'000'000ull); }

void PortBackend::wait_s(unsigned s) { wait_until(monotonic_ns() + s * 1'000'000'000ull); }

std::uint64_t PortBackend::clock_ns() const { return monotonic_ns(); }

// A read still owed when the sequence was handed over comes after all of it: no
// wait of the sequence may make it early, so they are the backend's own. The
// first failure stops the run; one that failed before tries every step.
void PortBackend::run(const Sequence& sequence, Samples& samples, const LoopCalibration& loop, int verbose)
{
    samples.assign(static_cast<std::size_t>(sequence.samples()), 0);
    std::size_t sampled = 0;
    const bool failed_before = failure() != nullptr;
    using Kind = Sequence::Step::Kind;
    for (const Sequence::Step& step : sequence.steps()) {
        if (!failed_before && failure())
            break;
        PortCall call;
        switch (step.kind) {
        case Kind::drive: drive(step.levels, step.hints); break;
        case Kind::sample: samples[sampled++] = sense(); break;
        case Kind::wait: busy_sleep100ns(*this, loop, verbose, step.units); break;
        case Kind::wait_ms: wait_ms(step.units); break;
        case Kind::wait_s: wait_s(step.units); break;
        }
    }
}

Port::~Port() = default;

Port& Port::operator=(Port&& other) noexcept
{
    loop = other.loop;
    verbose = other.verbose;
    install(std::move(other.installed_));
    other.current_ = &other.idle_;
    return *this;
}

void Port::install(std::unique_ptr<PortBackend> backend)
{
    std::unique_ptr<PortBackend> old = std::move(installed_);
    installed_ = std::move(backend);
    current_ = installed_ ? installed_.get() : &idle_;
    gathers_ = current_->gathers();
}

}  // namespace host
