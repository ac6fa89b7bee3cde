#include "host/backend.h"

#include <chrono>
#include <thread>

namespace host {

bool PortBackend::busy_wait(std::uint64_t) { return true; }

void PortBackend::wait_ms(unsigned ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void PortBackend::wait_s(unsigned s)
{
    std::this_thread::sleep_for(std::chrono::seconds(s));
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

void install_backend(std::unique_ptr<PortBackend> backend)
{
    installed = std::move(backend);
    current = installed ? installed.get() : &idle;
}

void remove_backend() { install_backend(nullptr); }

bool backend_installed() { return installed != nullptr; }

}  // namespace host
