/*
 * Turns an errno value, or what is known of a line, into a single message that begins "cannot
 * open", names the device and goes on to the cause and a way out. The chip's refusal is sorted by
 * errno first; for a denied or missing chip it asks DeviceCalls about this machine, so that the
 * advice fits it. The line refusals work from their arguments alone, so the caller looks up the
 * line count or the consumer beforehand. Errors arrive here as positive errno values, already
 * negated from the calls' results.
 */
#include "port/gpio_refusal.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace host {

namespace {

constexpr const char* choose_a_chip =
    "gpiodetect (or ls /dev/gpiochip*) lists the chips, gpioinfo their lines; write the board's chip as "
    "\"port = /dev/gpiochipN\" in lp_cfg";

// What a Raspberry Pi OS has already, and what another system needs for it.
constexpr const char* udev_rule = "SUBSYSTEM==\"gpio\", KERNEL==\"gpiochip*\", GROUP=\"gpio\", MODE=\"0660\"";

// "/dev/gpiochip0 and /dev/gpiochip1", or "" when there are none.
std::string chips_here(DeviceCalls& calls)
{
    std::vector<std::string> names;
    // rfind with position 0 can match only at the start, so this is a prefix test: a name with
    // "gpiochip" further in is passed over.
    for (const std::string& name : calls.list_folder("/dev"))
        if (name.rfind("gpiochip", 0) == 0)
            names.push_back("/dev/" + name);
    // Sorted as text, so the message does not depend on the folder's order; gpiochip10 comes
    // before gpiochip2.
    std::sort(names.begin(), names.end());
    std::string text;
    // The separator goes before each name: with three, the first gets none, the second ", " and
    // the last " and ", giving "a, b and c".
    for (std::size_t i = 0; i < names.size(); ++i)
        text += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
    return text;
}

std::string missing_chip(const std::string& device, int err, DeviceCalls& calls)
{
    std::string here = chips_here(calls);
    std::string found =
        here.empty() ? "this machine has no gpiochip (no GPIO driver loaded)" : "the chips here are " + here;
    return "cannot open " + device + ": no such gpiochip (" + std::strerror(err) + "); " + found + "; " + choose_a_chip;
}

std::string permission(const std::string& device, int err, DeviceCalls& calls)
{
    std::string group = calls.group_of(device);
    std::string reason = "cannot open " + device + ": permission denied (" + std::strerror(err) + "); ";
    // Joining a group helps only if it has a name and is not root's own; otherwise the device must
    // first be given to another group, which the udev rule below does.
    if (!group.empty() && group != "root")
        return reason + device + " belongs to group " + group + ": join the group " + group + " (sudo usermod -aG " +
               group + " $USER), then log in again";
    return reason + "only root may open " + device +
           ": have the gpiochips given to group gpio by a udev rule, a file /etc/udev/rules.d/60-gpiochip.rules "
           "that holds the line " +
           udev_rule +
           " (then sudo groupadd -f gpio and sudo udevadm trigger), join the group gpio (sudo usermod -aG gpio "
           "$USER), then log in again";
}

// "lp_cfg's clock = gpio60"
std::string named_as(const GpioLine& line)
{
    return "lp_cfg's " + line.roles + " = gpio" + std::to_string(line.offset);
}

}  // namespace

std::string gpio_chip_refused(const std::string& device, int err, DeviceCalls& calls)
{
    if (err == EACCES || err == EPERM)
        return permission(device, err, calls);
    if (err == ENOENT || err == ENXIO)
        return missing_chip(device, err, calls);
    // Here the path exists but does not answer as a GPIO chip, so the advice is to choose another
    // one.
    if (err == ENOTTY || err == ENODEV || err == EINVAL)
        return "cannot open " + device + ": not a gpiochip (" + std::strerror(err) + "); " + choose_a_chip;
    return "cannot open " + device + ": " + std::strerror(err) + "; check the \"port\" line of lp_cfg";
}

std::string gpio_no_such_line(const std::string& device, const GpioLine& line, int lines)
{
    // Offsets count from 0: 54 lines read "0-53". Zero gets its own words, since the range would
    // end at -1.
    std::string has = lines > 0 ? "its lines are 0-" + std::to_string(lines - 1) : "it has no lines";
    return "cannot open " + device + ": no line " + std::to_string(line.offset) + " for " + named_as(line) + " (" +
           has + "); gpioinfo " + device +
           " lists them: write the line the board is wired to, or the chip that has it (\"port = /dev/gpiochipN\")";
}

std::string gpio_line_in_use(const std::string& device, const GpioLine& line, const std::string& consumer)
{
    // An empty name is worded as the kernel's hold; a given one is quoted as it is.
    std::string who = consumer.empty() ? "the kernel (no consumer named)" : "\"" + consumer + "\"";
    return "cannot open " + device + ": line " + std::to_string(line.offset) + " for " + named_as(line) +
           " is held by " + who +
           "; end the program that holds it, or free it from the driver or device-tree "
           "overlay that claims it (gpioinfo " +
           device +
           " shows each line's consumer), or wire the board to "
           "a free line";
}

std::string gpio_line_refused(const std::string& device, const GpioLine& line, int err)
{
    return "cannot open " + device + ": line " + std::to_string(line.offset) + " for " + named_as(line) +
           " was refused (" + std::strerror(err) + "); gpioinfo " + device + " shows what the line can do";
}

}  // namespace host
