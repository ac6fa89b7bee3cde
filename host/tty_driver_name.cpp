#include "host/tty_driver_name.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace host {

std::string tty_driver_name(const std::string& device, const std::string& sysfs_ttys)
{
    std::error_code ec;
    fs::path node = fs::canonical(device, ec);
    if (ec)
        return "";
    fs::path driver = fs::read_symlink(fs::path(sysfs_ttys) / node.filename() / "device" / "driver", ec);
    return ec ? "" : driver.filename().string();
}

}  // namespace host
