// The FTDI seam over libftdi1.
#include "port/libftdi_calls.h"

#include <ftdi.h>

namespace host {

namespace {

// Owns one libftdi context from construction to destruction and passes each call to it, handing
// libftdi's result codes back unchanged. The context can be null: open then reports
// device_not_found, so the calls that use it unchecked belong after an open that succeeded.
class LibFtdi final : public FtdiCalls {
public:
    LibFtdi() : context_(ftdi_new()) {}
    ~LibFtdi() override
    {
        if (context_)
            ftdi_free(context_);
    }
    // A copy would hold the same context and free it a second time.
    LibFtdi(const LibFtdi&) = delete;
    LibFtdi& operator=(const LibFtdi&) = delete;

    int set_interface(int interface) override
    {
        if (!context_)
            return -1;
        // libftdi wants the interface chosen before the device is opened.
        return ftdi_set_interface(context_, static_cast<ftdi_interface>(interface));
    }
    // ftdi_new fails only when libusb cannot start: no chip can be found then.
    int open(int vendor, int product, const std::string& serial) override
    {
        if (!context_)
            return ftdi::device_not_found;
        // The null description matches any device, and so does the null that stands for an empty
        // serial: the first chip with this vendor and product is then taken.
        return ftdi_usb_open_desc(context_, vendor, product, nullptr, serial.empty() ? nullptr : serial.c_str());
    }
    int set_bitmode(std::uint8_t outputs, std::uint8_t mode) override
    {
        return ftdi_set_bitmode(context_, outputs, mode);
    }
    int set_baudrate(int baud) override { return ftdi_set_baudrate(context_, baud); }
    int set_latency_timer(int ms) override { return ftdi_set_latency_timer(context_, static_cast<unsigned char>(ms)); }
    int write(const std::uint8_t* bytes, int size) override { return ftdi_write_data(context_, bytes, size); }
    int read(std::uint8_t* bytes, int size) override { return ftdi_read_data(context_, bytes, size); }
    // Discards what is waiting in both directions, received and still to be sent.
    int purge() override { return ftdi_tcioflush(context_); }
    void close() override
    {
        if (context_)
            ftdi_usb_close(context_);
    }
    std::string error_string() override { return context_ ? ftdi_get_error_string(context_) : ftdi::not_found_text; }

private:
    ftdi_context* context_;
};

}  // namespace

std::unique_ptr<FtdiCalls> libftdi_calls() { return std::make_unique<LibFtdi>(); }

}  // namespace host
