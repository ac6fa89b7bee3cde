#include "host/listed_parports.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>

namespace host {

namespace {

// The folder also holds "default" (the driver's defaults), which is no port.
std::optional<int> port_number(const std::string& entry)
{
    const std::string prefix = "parport";
    if (entry.size() <= prefix.size() || entry.compare(0, prefix.size(), prefix) != 0)
        return std::nullopt;
    std::string digits = entry.substr(prefix.size());
    if (!std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c); }))
        return std::nullopt;
    return std::atoi(digits.c_str());
}

// base-addr reads "base<TAB>base_hi\n", both in decimal.
std::optional<unsigned long> base_of(const std::string& text)
{
    if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0])))
        return std::nullopt;
    return std::strtoul(text.c_str(), nullptr, 10);
}

}  // namespace

std::vector<ListedParport> listed_parports(DeviceCalls& calls)
{
    std::vector<ListedParport> ports;
    for (const std::string& entry : calls.list_folder(parport_sysctl)) {
        std::optional<int> number = port_number(entry);
        if (!number)
            continue;
        std::optional<std::string> text = calls.read_text(std::string(parport_sysctl) + "/" + entry + "/base-addr");
        if (std::optional<unsigned long> base = text ? base_of(*text) : std::nullopt)
            ports.push_back({*number, *base});
    }
    std::sort(ports.begin(), ports.end(), [](const auto& a, const auto& b) { return a.number < b.number; });
    return ports;
}

}  // namespace host
