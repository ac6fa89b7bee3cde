// Finding lp_cfg: the current folder first, then the program's folder, the
// user's configuration folder and the system's.
#pragma once

#include <string>
#include <vector>

#include "host/result.h"
#include "pins/wiring.h"

// What the search for lp_cfg depends on besides the program's name.
struct CfgEnvironment {
    std::string executable;       // the program's file (/proc/self/exe)
    std::string xdg_config_home;  // $XDG_CONFIG_HOME
    std::string home;             // $HOME
    std::string sysconf_dir;      // /etc for an installed package
};
CfgEnvironment this_environment();

// Where lp_cfg is looked for, in this order: the current folder, the folder of
// `argv0` when it names one, the program's own folder (when it was found on
// PATH), $XDG_CONFIG_HOME/pickwire (~/.config/pickwire), SYSCONFDIR/pickwire.
std::vector<std::string> cfg_places(const char* argv0, const CfgEnvironment& env);

// Where set_progpath found lp_cfg.
struct CfgFound {
    std::string cfg_file = "lp_cfg";  // the file read: "lp_cfg" or the path of the one found
    std::string progpath;             // the program's folder with its final "/", or empty
};

// Locates and reads lp_cfg into `wiring`; a file that cannot be read (said on
// stderr already: its failure has no message), a mistake in it, or pins its
// port cannot reach are its failure (status 1).
host::Result<CfgFound> set_progpath(const char* p, Wiring& wiring);
int file_exist(const char* s);
