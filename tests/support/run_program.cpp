#include "tests/support/run_program.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "tests/support/scratch_dir.h"

namespace testing_support {

namespace {

std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

[[noreturn]] void exec_child(const RunRequest& r, const std::string& in, const std::string& out,
                             const std::string& err)
{
    int fds[3] = {open(in.c_str(), O_RDONLY), open(out.c_str(), O_WRONLY | O_TRUNC),
                  open(err.c_str(), O_WRONLY | O_TRUNC)};
    for (int i = 0; i < 3; ++i)
        if (fds[i] < 0 || dup2(fds[i], i) < 0)
            _exit(126);
    if (chdir(r.cwd.c_str()) != 0)
        _exit(126);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(r.argv0.c_str()));
    for (const std::string& a : r.args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(r.exe.c_str(), argv.data());
    _exit(127);
}

}  // namespace

RunResult run_program(const RunRequest& request)
{
    ScratchDir io;
    std::string in = io.write("stdin", request.input);
    std::string out = io.write("stdout", "");
    std::string err = io.write("stderr", "");
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0)
        exec_child(request, in, out, err);
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    RunResult result;
    result.out = slurp(out);
    result.err = slurp(err);
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    return result;
}

}  // namespace testing_support
