#include "host/backend.h"

#include <cstdio>

#include "host/fail.h"
#include "host/real_time.h"

namespace host {

bool PortBackend::busy_wait(std::uint64_t) { return true; }

void PortBackend::wait_ms(unsigned ms) { wait_until(monotonic_ns() + ms * 1'000'000ull); }

void PortBackend::wait_s(unsigned s) { wait_until(monotonic_ns() + s * 1'000'000'000ull); }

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
