// The FT232R's USB descriptors, in the forms gadgetfs takes them: the device
// and its one configuration written to the controller file, each endpoint's
// descriptor to its file, and the strings the host asks for.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace gadget {

constexpr std::uint16_t ftdi_vendor = 0x0403, ft232r_product = 0x6001;
constexpr std::uint8_t bulk_in = 0x81, bulk_out = 0x02;

// Tag 0, the full-speed configuration, the high-speed one, the device.
std::vector<std::uint8_t> controller_descriptors();
// Tag 1, the endpoint's full-speed descriptor, then its high-speed one.
std::vector<std::uint8_t> endpoint_descriptors(std::uint8_t address);
// String descriptor `index` (0: the languages), or none.
std::optional<std::vector<std::uint8_t>> string_descriptor(std::uint8_t index, const std::string& serial);

}  // namespace gadget
