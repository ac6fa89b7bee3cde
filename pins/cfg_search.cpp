#include "pins/cfg_search.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "pins/example_cfg.h"
#include "pins/lp_cfg.h"
#include "pins/port_pins.h"
#include "pins/ppdev_pins.h"

namespace {

constexpr const char* cfg_name = "lp_cfg";
constexpr const char* project_folder = "pickwire";

std::string folder_of(const std::string& path)
{
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

}  // namespace

int file_exist(const char* s)
{
    if (!s)
        return 0;
    std::FILE* f = std::fopen(s, "r");
    if (!f)
        return 0;
    std::fclose(f);
    return 1;
}

std::vector<std::string> cfg_places(const char* argv0, const CfgEnvironment& env)
{
    std::vector<std::string> places = {cfg_name};
    auto add = [&](const std::string& folder) {
        if (folder.empty())
            return;
        std::string place = folder + cfg_name;
        if (std::find(places.begin(), places.end(), place) == places.end())
            places.push_back(place);
    };
    add(folder_of(argv0));
    add(folder_of(env.executable));  // found on PATH, argv[0] names no folder
    if (!env.xdg_config_home.empty() && env.xdg_config_home[0] == '/')
        add(env.xdg_config_home + "/" + project_folder + "/");
    else if (!env.home.empty())
        add(env.home + "/.config/" + project_folder + "/");
    add(env.sysconf_dir + "/" + project_folder + "/");
    return places;
}

CfgEnvironment this_environment()
{
    CfgEnvironment env;
    char exe[4096];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n > 0)
        env.executable.assign(exe, static_cast<std::size_t>(n));
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"))
        env.xdg_config_home = xdg;
    if (const char* home = std::getenv("HOME"))
        env.home = home;
    env.sysconf_dir = PICKWIRE_SYSCONF_DIR;
    return env;
}

namespace {

// After the two lines of a file that cannot be read: where it was looked for, and
// where the example to start from is. Said here, so the failure has said why.
host::Failure no_cfg_file(const std::string& cfg_file, const std::vector<std::string>& places)
{
    std::fprintf(stderr, "error reading cfg file %s\n", cfg_file.c_str());
    std::string list;
    for (const std::string& place : places)
        list += (list.empty() ? "" : ", ") + (place == cfg_name ? std::string("./") + cfg_name : place);
    std::fprintf(stderr, "looked for it in %s; an example to start from is %s\n", list.c_str(),
                 example_cfg(this_environment().executable).c_str());
    return {1, ""};
}

}  // namespace

host::Result<CfgFound> set_progpath(const char* p, Wiring& wiring)
{
    CfgFound found;
    if (const char* slash = std::strrchr(p, '/'))
        found.progpath.assign(p, slash + 1);
    std::vector<std::string> places = cfg_places(p, this_environment());
    for (const std::string& place : places)
        if (file_exist(place.c_str())) {
            found.cfg_file = place;
            break;
        }
    host::Result<int> read = lpb_cfg_read(found.cfg_file.c_str(), wiring);
    if (!read)
        return read.error();
    if (*read != 0)
        return no_cfg_file(found.cfg_file, places);
    if (host::Status lacked = refuse_pins_the_port_lacks(wiring, found.cfg_file); !lacked)
        return lacked.error();
    if (host::Status unreached = refuse_pins_ppdev_cannot_reach(wiring, found.cfg_file); !unreached)
        return unreached.error();
    return found;
}
