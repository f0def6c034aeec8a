/*
 * Starts programs directly with posix_spawnp and collects their exit codes with waitpid. A started
 * id should later go to TryWait until it returns a code, or to Wait, since an ended child stays a
 * zombie until then.
 */
#include "platform/services/device/Process.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace platform {

namespace {
// An exit with 3 gives 3; a kill by signal 9 gives 128 + 9 = 137.
int ExitCode(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}
}  // namespace

int Process::Spawn(const std::vector<std::string>& argv, std::string* error) {
    if (argv.empty() || argv[0].empty()) {
        if (error) *error = "no program to start";
        return -1;
    }
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    // The argument array must end in a null pointer.
    args.push_back(nullptr);
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ);
    if (rc != 0) {
        // posix_spawnp returns its error number, so the text comes from rc, not errno.
        if (error) *error = "cannot start '" + argv[0] + "': " + std::strerror(rc);
        return -1;
    }
    return static_cast<int>(pid);
}

std::optional<int> Process::TryWait(int pid) {
    // To waitpid, 0 and negative ids mean groups or any child.
    if (pid <= 0) return -1;
    int status = 0;
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == 0) return std::nullopt;
    if (r < 0) return -1;
    return ExitCode(status);
}

int Process::Wait(int pid) {
    if (pid <= 0) return -1;
    int status = 0;
    pid_t r;
    do {
        r = waitpid(pid, &status, 0);
    } while (r < 0 && errno == EINTR);
    return r < 0 ? -1 : ExitCode(status);
}

}  // namespace platform

namespace platform {

bool Process::OpenURL(const std::string& url, std::string* error) {
    if (!IsOpenableURL(url, error)) return false;
    return Spawn({"xdg-open", url}, error) >= 0;
}

}  // namespace platform
