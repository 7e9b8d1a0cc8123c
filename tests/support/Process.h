#pragma once
// Running a program as a script runs it, without Qt: its arguments, what its
// standard input holds (bytes through a pipe, or a file), where its standard output
// goes (a pipe, or a file written over or appended to), and what it said and
// returned.

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fixtures {

struct ProcessInput {
    std::string bytes;      // through a pipe, when file is empty
    std::string file;       // standard input from this file
    std::string outputFile; // standard output into this file, else a pipe
    bool append = false;    // appended to outputFile, not written over
    std::vector<std::pair<std::string, std::string>> environment; // set besides the own
};

struct ProcessResult {
    int status = -1; // the exit status; -1 when it did not exit (a signal)
    std::string out, err;
};

// A program started in the background, its standard output into outputFile.
class BackgroundProcess {
public:
    BackgroundProcess(const std::string& program, const std::vector<std::string>& arguments,
                      const std::string& outputFile) {
        pid_ = ::fork();
        if (pid_ == 0) {
            const int out = ::open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (out < 0 || ::dup2(out, STDOUT_FILENO) < 0)
                ::_exit(127);
            exec(program, arguments);
        }
    }
    ~BackgroundProcess() { wait(); }
    // The exit status, once it has ended.
    int wait() {
        if (pid_ > 0) {
            int status = 0;
            while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
            }
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            pid_ = -1;
        }
        return status_;
    }

    [[noreturn]] static void exec(const std::string& program,
                                  const std::vector<std::string>& arguments) {
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        ::execvp(program.c_str(), argv.data());
        ::_exit(127);
    }

private:
    pid_t pid_ = -1;
    int status_ = -1;
};

// Runs program to its end, reading its standard output and error while it writes
// its standard input, so that no pipe fills up.
inline ProcessResult runProcess(const std::string& program,
                                const std::vector<std::string>& arguments,
                                const ProcessInput& input = {}) {
    int in[2], out[2], err[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 ||
        ::pipe2(err, O_CLOEXEC) != 0)
        return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        int stdinFd = in[0];
        if (!input.file.empty())
            stdinFd = ::open(input.file.c_str(), O_RDONLY);
        int stdoutFd = out[1];
        if (!input.outputFile.empty())
            stdoutFd = ::open(input.outputFile.c_str(),
                              O_WRONLY | O_CREAT | (input.append ? O_APPEND : O_TRUNC), 0600);
        if (stdinFd < 0 || stdoutFd < 0 || ::dup2(stdinFd, STDIN_FILENO) < 0 ||
            ::dup2(stdoutFd, STDOUT_FILENO) < 0 || ::dup2(err[1], STDERR_FILENO) < 0)
            ::_exit(127);
        for (const auto& [name, value] : input.environment)
            ::setenv(name.c_str(), value.c_str(), 1);
        std::signal(SIGPIPE, SIG_DFL);
        BackgroundProcess::exec(program, arguments);
    }
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    ProcessResult result;
    std::size_t written = 0;
    int toWrite = input.file.empty() ? in[1] : -1;
    if (toWrite < 0)
        ::close(in[1]);
    bool outOpen = true, errOpen = true;
    const auto ignoredPipe = std::signal(SIGPIPE, SIG_IGN); // a program that stops reading
    while (outOpen || errOpen) {
        if (toWrite >= 0 && written == input.bytes.size()) {
            ::close(toWrite);
            toWrite = -1;
        }
        pollfd fds[3] = {{out[0], short(outOpen ? POLLIN : 0), 0},
                         {err[0], short(errOpen ? POLLIN : 0), 0},
                         {toWrite, POLLOUT, 0}};
        if (::poll(fds, 3, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        char buffer[65536];
        for (int i = 0; i < 2; ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0)
                (i == 0 ? result.out : result.err).append(buffer, std::size_t(got));
            else if (got == 0 || errno != EINTR)
                (i == 0 ? outOpen : errOpen) = false;
        }
        if (toWrite >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
            const ssize_t put =
                ::write(toWrite, input.bytes.data() + written, input.bytes.size() - written);
            if (put > 0)
                written += std::size_t(put);
            else if (errno != EINTR && errno != EAGAIN)
                written = input.bytes.size(); // the program stopped reading
        }
    }
    if (toWrite >= 0)
        ::close(toWrite);
    std::signal(SIGPIPE, ignoredPipe);
    ::close(out[0]);
    ::close(err[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

} // namespace fixtures
