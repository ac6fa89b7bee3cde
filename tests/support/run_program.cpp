#include "tests/support/run_program.h"

#include <fcntl.h>
#include <signal.h>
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

// Writes the input a line at a time, pausing before each, as a person types.
pid_t start_typist(const RunRequest& r, int& read_end)
{
    int fds[2];
    if (pipe(fds) != 0)
        throw std::runtime_error("pipe failed");
    pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        close(fds[0]);
        std::size_t at = 0;
        while (at < r.input.size()) {
            std::size_t end = r.input.find('\n', at);
            end = end == std::string::npos ? r.input.size() : end + 1;
            usleep(static_cast<useconds_t>(r.pause_ms) * 1000);
            if (write(fds[1], r.input.data() + at, end - at) < 0)
                _exit(1);
            at = end;
        }
        _exit(0);
    }
    close(fds[1]);
    read_end = fds[0];
    return pid;
}

[[noreturn]] void exec_child(const RunRequest& r, const std::string& in, const std::string& out,
                             const std::string& err, int typed)
{
    int fds[3] = {typed >= 0 ? typed : open(in.c_str(), O_RDONLY), open(out.c_str(), O_WRONLY | O_TRUNC),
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
    int typed = -1;
    pid_t typist = request.pause_ms > 0 ? start_typist(request, typed) : -1;
    pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0)
        exec_child(request, in, out, err, typed);
    if (typed >= 0)
        close(typed);
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    if (typist > 0) {
        kill(typist, SIGKILL);
        waitpid(typist, nullptr, 0);
    }
    RunResult result;
    result.out = slurp(out);
    result.err = slurp(err);
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    return result;
}

}  // namespace testing_support
