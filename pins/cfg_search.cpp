#include "pins/cfg_search.h"

#include <cstdio>
#include <cstring>

#include "host/fail.h"
#include "host/io_ports.h"
#include "pins/lp_cfg.h"
#include "pins/ppdev_pins.h"

std::string cfg_file = "lp_cfg";
std::string progpath;

namespace {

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

void set_progpath(const char* p)
{
    std::string candidate;
    if (const char* slash = std::strrchr(p, '/')) {
        progpath.assign(p, slash + 1);
        candidate = progpath + cfg_file;
    }
    if (!file_exist(cfg_file.c_str()) && !candidate.empty() && file_exist(candidate.c_str()))
        cfg_file = candidate;
    p_port_dir = folder_of(cfg_file);
    if (lpb_cfg_read(cfg_file.c_str(), config_name_count, config_names) != 0) {
        std::fprintf(stderr, "error reading cfg file %s\n", cfg_file.c_str());
        host::end_run(1);
    }
    refuse_pins_ppdev_cannot_reach(cfg_file);
}

void reset_cfg_search()
{
    cfg_file = "lp_cfg";
    progpath.clear();
    p_port_dir.clear();
}
