// Opening an FTDI chip for bit-bang: finding it, putting it into synchronous
// bit-bang mode, timing its clock, and the refusals that say why not and what
// to do.
#include "port/ftdi_backend.h"

#include <cstdio>

#include "host/fail.h"

namespace host {

namespace {

// Joins the IDs of all the port's products with ", ", since a port may match more than one and a
// message must then list each that was tried.
std::string usb_ids(const FtdiPort& port)
{
    std::string text;
    for (int product : port.products)
        text += (text.empty() ? "" : ", ") + usb_id(port.vendor, product);
    return text;
}

// The IDs are padded to four lowercase hex digits (0x403 becomes 0403), because udev compares them
// as text with the device's attributes.
std::string udev_rule(const FtdiPort& port, int product)
{
    char rule[200];
    std::snprintf(rule, sizeof rule,
                  "SUBSYSTEM==\"usb\", ATTRS{idVendor}==\"%04x\", ATTRS{idProduct}==\"%04x\", MODE=\"0660\", "
                  "GROUP=\"plugdev\"",
                  port.vendor, product);
    return rule;
}

// The status alone is ambiguous: the library's text tells an absent chip from one that is there
// but failed with the same status.
bool not_found(int status, FtdiCalls& calls)
{
    return status == ftdi::device_not_found && calls.error_string() == ftdi::not_found_text;
}

std::string refusal(const FtdiPort& port, const std::string& text, int product, int status, FtdiCalls& calls)
{
    std::string device = "\"" + text + "\" (USB " + usb_id(port.vendor, product) + ")";
    std::string library = " (libftdi: " + calls.error_string() + ")";
    if (status == ftdi::open_failed || status == ftdi::no_permission)
        return device + ": no permission to open the USB device" + library + ": add the udev rule " +
               udev_rule(port, product) +
               " to a file in /etc/udev/rules.d/ (for example 60-pickwire-ftdi.rules), run \"udevadm control "
               "--reload-rules\", plug the adapter in again, and join the group plugdev";
    // A device_not_found that gets here came with another error text, or open_ftdi would have gone
    // on to the next product.
    if (status == ftdi::claim_failed || status == ftdi::device_not_found)
        return device +
               ": the chip is held by another program, or by the kernel's ftdi_sio driver that could not "
               "be detached" +
               library +
               "; end the program that has the adapter's /dev/ttyUSB open, or "
               "unload the driver (\"sudo rmmod ftdi_sio\")";
    return device + ": cannot be opened" + library + ", status " + std::to_string(status);
}

// Pins enter bit-bang mode at the chip's latch, 0 unless written: an inverted
// supply or MCLR pin would be on until the first write. With every pin still an
// input, a write sets the latch alone; the outputs then start from it.
bool latch_rest(FtdiCalls& calls, std::uint8_t rest)
{
    // The latch holds 0 already, so there is nothing to write.
    if (rest == 0)
        return true;
    // With a rest of 0x04 and outputs of 0x0F, D2 starts high and D0, D1 and D3 low once the
    // caller makes them outputs.
    return calls.set_bitmode(0, ftdi::mode_sync_bitbang) >= 0 && calls.write(&rest, 1) == 1;
}

std::string chip_name(const FtdiPort& port, const std::string& text)
{
    return "\"" + text + "\" (USB " + usb_ids(port) + (port.serial.empty() ? "" : " serial " + port.serial) + ")";
}

}  // namespace

OpenResult open_ftdi(const FtdiPort& port, const std::string& text, std::uint8_t outputs,
                     std::unique_ptr<FtdiCalls> calls, std::uint8_t rest, int verbose)
{
    // libftdi takes the interface choice only before the device is opened; 0 leaves its default.
    if (port.interface)
        calls->set_interface(port.interface);
    int status = ftdi::device_not_found;
    int opened = -1;
    for (int product : port.products) {
        status = calls->open(port.vendor, product, port.serial);
        // Only an absent chip moves the search on. Success or any other failure ends it, with
        // `opened` naming the product that `status` belongs to.
        if (!not_found(status, *calls)) {
            opened = product;
            break;
        }
    }
    if (opened < 0)
        return {nullptr, "no FTDI chip found for " + chip_name(port, text) +
                             ": is the adapter plugged in? \"lsusb\" lists the USB devices with their "
                             "VID:PID; write the one of yours in lp_cfg as \"port = ftdi:VID:PID\""};
    if (status < 0)
        return {nullptr, refusal(port, text, opened, status, *calls)};
    if (verbose && calls->on_usb())
        note("opened the FTDI chip " + usb_id(port.vendor, opened) +
             " for bit-bang (libftdi detaches the kernel's ftdi_sio driver from it: its /dev/ttyUSB goes "
             "away until the adapter is plugged in again)");
    std::string device = "FTDI chip " + usb_id(port.vendor, opened);
    // The order matters: the rate goes in before bit-bang mode, the latch before the outputs are
    // enabled. The purge comes last, dropping the sample of the latch write, because the backend
    // starts with no bytes in flight and would take a leftover one for its own.
    if (calls->set_baudrate(bit_bang_baud) < 0 || !latch_rest(*calls, rest) ||
        calls->set_bitmode(outputs, ftdi::mode_sync_bitbang) < 0 || calls->set_latency_timer(latency_ms) < 0 ||
        calls->purge() < 0) {
        // Copied before the close, so that the text is still that of the step that failed.
        std::string why = calls->error_string();
        calls->close();
        return {nullptr, device + ": cannot be put into synchronous bit-bang mode: " + why +
                             " (an FT232R, FT2232 or FT232H has it; is this one of them?)"};
    }
    // The backend owns `calls` from here on, and its destructor closes the chip on every later
    // return.
    auto backend = std::make_unique<FtdiBackend>(std::move(calls), device, FtdiOutputs{outputs, rest});
    std::string too_fast = backend->check_clock(verbose);
    if (!too_fast.empty())
        return {nullptr, too_fast};  // closed as it goes, the outputs at rest
    return {std::move(backend), ""};
}

}  // namespace host
