#include "host/ftdi_port.h"

#include <cstdio>
#include <cstdlib>
#include <iterator>

namespace host {

namespace {

// The chips with a synchronous bit-bang mode, as "port = ftdi" looks for them:
// FT232R, FT2232, FT232H.
constexpr int bit_bang_products[] = {0x6001, 0x6010, 0x6014};

std::vector<std::string> fields_of(const std::string& text)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t colon; (colon = text.find(':', start)) != std::string::npos; start = colon + 1)
        fields.push_back(text.substr(start, colon - start));
    fields.push_back(text.substr(start));
    return fields;
}

std::optional<int> usb_number(const std::string& text)
{
    if (text.empty() || text.size() > 6)
        return std::nullopt;
    char* end = nullptr;
    long value = std::strtol(text.c_str(), &end, 16);
    if (*end != '\0' || value < 0 || value > 0xFFFF)
        return std::nullopt;
    return static_cast<int>(value);
}

}  // namespace

std::optional<FtdiPort> read_ftdi_port(const std::string& port)
{
    if (port != "ftdi" && port.rfind("ftdi:", 0) != 0)
        return std::nullopt;
    FtdiPort chip;
    chip.products.assign(std::begin(bit_bang_products), std::end(bit_bang_products));
    if (port == "ftdi")
        return chip;
    std::vector<std::string> fields = fields_of(port.substr(5));
    const std::string& last = fields.back();
    if (last == "A" || last == "B") {
        chip.interface = last == "A" ? 1 : 2;
        fields.pop_back();
    }
    if (fields.empty())
        return chip;
    if (fields.size() < 2 || fields.size() > 3)
        return std::nullopt;
    std::optional<int> vendor = usb_number(fields[0]);
    std::optional<int> product = usb_number(fields[1]);
    if (!vendor || !product)
        return std::nullopt;
    chip.vendor = *vendor;
    chip.products = {*product};
    if (fields.size() == 3) {
        if (fields[2].empty())
            return std::nullopt;
        chip.serial = fields[2];
    }
    return chip;
}

std::string usb_id(int vendor, int product)
{
    char text[16];
    std::snprintf(text, sizeof text, "%04x:%04x", vendor & 0xFFFF, product & 0xFFFF);
    return text;
}

}  // namespace host
