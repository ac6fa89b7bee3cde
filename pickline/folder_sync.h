// Syncing the folder a file was created or renamed in: without it a power cut
// may lose the file's name even though its bytes were synced.
#pragma once

#include <string>

#include "host/result.h"

// fsync of the folder that holds `path` ("." for a bare name); its failure has
// status 1.
host::Status sync_folder_of(const std::string& path);
