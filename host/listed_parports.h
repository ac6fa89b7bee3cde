// The parallel ports the kernel's parport driver has registered, as its sysctl
// folder lists them. A port is numbered when its driver registers it (the
// lowest free number), so the number says nothing of its address: the
// folder parportN's base-addr does, and ppdev's device for that port is
// /dev/parportN, numbered alike.
#pragma once

#include <string>
#include <vector>

#include "host/device_calls.h"

namespace host {

inline constexpr const char* parport_sysctl = "/proc/sys/dev/parport";

struct ListedParport {
    int number;          // N of parportN, the same N as /dev/parportN
    unsigned long base;  // its I/O address
    std::string name() const { return "parport" + std::to_string(number); }
    std::string device() const { return "/dev/" + name(); }
    bool operator==(const ListedParport&) const = default;
};

// In the order of their numbers; empty when the folder is missing (no parport
// driver loaded, or a kernel without it) or lists no port.
std::vector<ListedParport> listed_parports(DeviceCalls& calls = system_calls());

}  // namespace host
