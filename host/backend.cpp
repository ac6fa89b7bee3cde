#include "host/backend.h"

#include "host/real_time.h"

namespace host {

bool PortBackend::busy_wait(std::uint64_t) { return true; }

void PortBackend::wait_ms(unsigned ms) { wait_until(monotonic_ns() + ms * 1'000'000ull); }

void PortBackend::wait_s(unsigned s) { wait_until(monotonic_ns() + s * 1'000'000'000ull); }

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

void install_backend(std::unique_ptr<PortBackend> backend)
{
    installed = std::move(backend);
    current = installed ? installed.get() : &idle;
}

void remove_backend() { install_backend(nullptr); }

bool backend_installed() { return installed != nullptr; }

}  // namespace host
