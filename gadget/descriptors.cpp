/*
 * Builds, as byte vectors, the descriptors that make the gadget look like an FT232R. The two
 * vectors for gadgetfs start with a four-byte tag and carry a full-speed and a high-speed variant
 * that differ in packet size, 64 against 512 bytes. Strings are built on request, under the
 * indexes that the device and interface descriptors name.
 */
#include "gadget/descriptors.h"

#include <linux/usb/ch9.h>

namespace gadget {

namespace {

constexpr std::uint8_t ft232r_max_power = 45;     // 90 mA, in 2 mA units
constexpr std::uint16_t ft232r_release = 0x0600;  // tells ftdi_sio and libftdi it is an FT232R

// USB sends the low byte first: 0x0403 goes out as 03 04.
void put16(std::vector<std::uint8_t>& out, std::uint16_t v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void put_endpoint(std::vector<std::uint8_t>& out, std::uint8_t address, std::uint16_t max_packet)
{
    out.insert(out.end(), {USB_DT_ENDPOINT_SIZE, USB_DT_ENDPOINT, address, USB_ENDPOINT_XFER_BULK});
    put16(out, max_packet);
    out.push_back(0);
}

// One vendor-class interface with its two bulk endpoints. The real chip also
// sets remote wakeup, which gadgetfs refuses.
void put_configuration(std::vector<std::uint8_t>& out, std::uint16_t max_packet)
{
    // 9 + 9 + 2 * 7 = 32 bytes. The host reads this many to get the whole configuration, so a
    // descriptor added below must be counted here.
    constexpr std::uint16_t total = USB_DT_CONFIG_SIZE + USB_DT_INTERFACE_SIZE + 2 * USB_DT_ENDPOINT_SIZE;
    out.insert(out.end(), {USB_DT_CONFIG_SIZE, USB_DT_CONFIG});
    put16(out, total);
    out.insert(out.end(), {1, 1, 0, USB_CONFIG_ATT_ONE, ft232r_max_power});
    out.insert(out.end(), {USB_DT_INTERFACE_SIZE, USB_DT_INTERFACE, 0, 0, 2, USB_CLASS_VENDOR_SPEC, 0xFF, 0xFF, 2});
    put_endpoint(out, bulk_in, max_packet);
    put_endpoint(out, bulk_out, max_packet);
}

void put_tag(std::vector<std::uint8_t>& out, std::uint32_t tag)
{
    put16(out, static_cast<std::uint16_t>(tag));
    put16(out, static_cast<std::uint16_t>(tag >> 16));
}

constexpr std::uint16_t full_speed_packet = 64, high_speed_packet = 512;

}  // namespace

std::vector<std::uint8_t> controller_descriptors()
{
    std::vector<std::uint8_t> out;
    put_tag(out, 0);
    put_configuration(out, full_speed_packet);
    put_configuration(out, high_speed_packet);
    out.insert(out.end(), {USB_DT_DEVICE_SIZE, USB_DT_DEVICE});
    put16(out, 0x0200);
    out.insert(out.end(), {0, 0, 0, 8});
    put16(out, ftdi_vendor);
    put16(out, ft232r_product);
    put16(out, ft232r_release);
    // Strings 1, 2 and 3 are the maker, product and serial that string_descriptor() answers; the
    // last 1 is the number of configurations.
    out.insert(out.end(), {1, 2, 3, 1});
    return out;
}

std::vector<std::uint8_t> endpoint_descriptors(std::uint8_t address)
{
    std::vector<std::uint8_t> out;
    put_tag(out, 1);
    put_endpoint(out, address, full_speed_packet);
    put_endpoint(out, address, high_speed_packet);
    return out;
}

std::optional<std::vector<std::uint8_t>> string_descriptor(std::uint8_t index, const std::string& serial)
{
    std::string text;
    switch (index) {
    case 0: return std::vector<std::uint8_t>{4, USB_DT_STRING, 0x09, 0x04};  // English (US)
    case 1: text = "FTDI"; break;
    case 2: text = "FT232R USB UART"; break;
    case 3: text = serial; break;
    default: return std::nullopt;
    }
    // Two header bytes and two for each character, so "FTDI" gives 10. The length is one byte,
    // which limits the text to 126 characters.
    std::vector<std::uint8_t> out{static_cast<std::uint8_t>(2 + 2 * text.size()), USB_DT_STRING};
    for (char c : text)
        put16(out, static_cast<std::uint8_t>(c));
    return out;
}

}  // namespace gadget
