#include "host/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "host/awaited_input.h"

namespace host {

bool names_standard_input(const char* path) { return std::strcmp(path, "-") == 0; }

std::string input_name(const char* path) { return names_standard_input(path) ? "standard input" : path; }

namespace {

// The open file `f`, or null with errno EISDIR when it is a folder.
std::FILE* refuse_folder(std::FILE* f)
{
    struct stat st {};
    if (fstat(fileno(f), &st) == 0 && S_ISDIR(st.st_mode)) {
        close_input_file(f);
        errno = EISDIR;
        return nullptr;
    }
    return f;
}

}  // namespace

std::FILE* open_input_file(const char* path)
{
    std::FILE* f = awaited_open(path);
    return f ? refuse_folder(f) : nullptr;
}

std::FILE* open_named_input(const char* name)
{
    return names_standard_input(name) ? refuse_folder(stdin) : open_input_file(name);
}

void close_input_file(std::FILE* f)
{
    if (f != stdin)
        std::fclose(f);
}

int standard_input_uses(const FirstScan& scan, const char* file_letters)
{
    return static_cast<int>(std::ranges::count_if(scan.options, [file_letters](const ScannedOption& o) {
        return o.argument && std::strchr(file_letters, o.letter) && names_standard_input(o.argument);
    }));
}

bool standard_input_open() { return fcntl(STDIN_FILENO, F_GETFD) != -1; }

Result<bool> read_input_line(std::FILE* fp, std::string& line, std::size_t& total, const std::string& name,
                             std::size_t longest)
{
    line.clear();
    int c;
    while (line.size() < longest && (c = awaited_getc(fp)) != EOF) {
        if (++total > input_file_limit)
            return input_too_large(name);
        line += static_cast<char>(c);
        if (c == '\n')
            break;
    }
    return !line.empty();
}

Failure input_unreadable(const std::string& name, int err)
{
    return {2, "cannot read " + name + ": " + std::strerror(err) + "; nothing was programmed"};
}

Failure input_too_large(const std::string& name)
{
    return {2, name + " is larger than " + std::to_string(input_file_limit >> 20) +
                   " MiB, more than any image of these chips; nothing was programmed"};
}

}  // namespace host
