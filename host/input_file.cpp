#include "host/input_file.h"

#include <sys/stat.h>

#include <cerrno>

namespace host {

std::FILE* open_input_file(const char* path)
{
    std::FILE* f = std::fopen(path, "r");
    if (!f)
        return nullptr;
    struct stat st {};
    if (fstat(fileno(f), &st) == 0 && S_ISDIR(st.st_mode)) {
        std::fclose(f);
        errno = EISDIR;
        return nullptr;
    }
    return f;
}

}  // namespace host
