// Finding lp_cfg: the current folder first, then the program's folder.
#pragma once

#include <string>

extern std::string cfg_file;  // the file read: "lp_cfg" or a path in the program's folder
extern std::string progpath;  // the program's folder with its final "/", or empty

// Locates and reads lp_cfg; a file that cannot be read, or pins its port cannot
// reach, end the program (status 1).
void set_progpath(const char* p);
int file_exist(const char* s);

// Back to the start values (tests).
void reset_cfg_search();
