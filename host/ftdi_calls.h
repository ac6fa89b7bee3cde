// The libftdi1 calls the FTDI backend makes, behind a seam: the real library, or
// a fake chip for tests and the simulated board. Return values are libftdi's:
// negative for an error, whose text error_string() gives.
#pragma once

#include <cstdint>
#include <string>

#include "host/real_time.h"

namespace host {

// libftdi's numbers.
namespace ftdi {
constexpr int interface_any = 0;  // INTERFACE_ANY: the first
constexpr std::uint8_t mode_reset = 0x00;
constexpr std::uint8_t mode_sync_bitbang = 0x04;
// ftdi_usb_open_desc's statuses. -3 is also a configuration that could not be
// set (a driver holds the chip): only the text "device not found" tells.
constexpr int device_not_found = -3;
constexpr const char* not_found_text = "device not found";
constexpr int open_failed = -4;    // libusb_open: mostly no permission on the USB device node
constexpr int claim_failed = -5;   // another program or a driver holds the interface
constexpr int no_permission = -8;  // the kernel's driver could not be detached: EPERM
}  // namespace ftdi

class FtdiCalls {
public:
    virtual ~FtdiCalls() = default;
    // Before open: which interface of a dual chip (1 = A, 2 = B).
    virtual int set_interface(int interface) = 0;
    // An empty serial matches any.
    virtual int open(int vendor, int product, const std::string& serial) = 0;
    virtual int set_bitmode(std::uint8_t outputs, std::uint8_t mode) = 0;
    virtual int set_baudrate(int baud) = 0;
    virtual int set_latency_timer(int ms) = 0;
    virtual int write(const std::uint8_t* bytes, int size) = 0;
    // Returns what has arrived, perhaps less than `size` (0: nothing yet).
    virtual int read(std::uint8_t* bytes, int size) = 0;
    virtual int purge() = 0;
    virtual void close() = 0;
    // After close(): what the chip's side could not write (PortBackend::close_failure).
    virtual std::string close_failure() const { return {}; }
    virtual std::string error_string() = 0;

    // The bench console waits for a person's next line (PortBackend::console_waits).
    virtual void console_waits() {}
    // A chip on USB, from which libftdi detaches the kernel's driver (a fake is not).
    virtual bool on_usb() const { return true; }

    // A wait of `ns` between transfers. Hardware needs the host to spend it
    // (false); a fake chip with a virtual clock just lets it pass (true).
    virtual bool lets_time_pass(std::uint64_t ns)
    {
        (void)ns;
        return false;
    }
    // The clock the chip's byte clock is measured on: the monotonic one, or a
    // fake chip's virtual one.
    virtual std::uint64_t now_ns() { return monotonic_ns(); }
};

}  // namespace host
