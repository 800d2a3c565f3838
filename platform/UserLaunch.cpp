#include "platform/UserLaunch.h"

#include "platform/Accounts.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <sstream>

namespace velkor {

namespace {

// What the child tells the parent when it stops before executing the program.
struct ChildFailure {
    int Stage;
    int Error;
};
enum Stage { kDrop = 1, kRead = 2, kExec = 3 };

[[noreturn]] void Fail(int report, Stage stage, int error) {
    const ChildFailure failure{stage, error};
    [[maybe_unused]] const ssize_t written = ::write(report, &failure, sizeof failure);
    ::_exit(127);
}

// Only system calls from here on: the child of a process with threads may call nothing that could
// wait for a lock another thread held at the fork. The raw forms of setgroups, setresgid and
// setresuid change just this (single) thread, which is all the child has; the C library's would
// try to signal the parent's other threads.
bool DropRights(const Credentials& user, bool root) {
    if (root && ::syscall(SYS_setgroups, user.Groups.size(), user.Groups.data()) != 0) return false;
    if (::syscall(SYS_setresgid, user.Gid, user.Gid, user.Gid) != 0) return false;
    if (::syscall(SYS_setresuid, user.Uid, user.Uid, user.Uid) != 0) return false;
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct caps[2] = {};
    if (::syscall(SYS_capset, &header, caps) != 0) return false;
    // What the kernel now holds, not what was asked.
    uid_t uids[3] = {1, 1, 1};
    gid_t gids[3] = {1, 1, 1};
    if (::syscall(SYS_getresuid, &uids[0], &uids[1], &uids[2]) != 0 ||
        ::syscall(SYS_getresgid, &gids[0], &gids[1], &gids[2]) != 0 || ::syscall(SYS_capget, &header, caps) != 0)
        return false;
    for (int i = 0; i < 3; ++i)
        if (uids[i] != user.Uid || gids[i] != user.Gid) return false;
    for (const auto& c : caps)
        if (c.effective || c.permitted || c.inheritable) return false;
    return true;
}

// Closes every descriptor from first to last.
void CloseRange(int first, int last, int fallbackLimit) {
    if (first > last) return;
    if (::syscall(SYS_close_range, first, last, 0) == 0) return;
    for (int fd = first; fd <= last && fd < fallbackLimit; ++fd) ::close(fd);
}

void ResetSignals() {
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    for (int sig = 1; sig < NSIG; ++sig)
        if (sig != SIGKILL && sig != SIGSTOP) ::sigaction(sig, &standard, nullptr);
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
}

std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

LaunchResult LaunchAs(const DesktopUser& user, const std::string& program, const std::vector<std::string>& args,
                      const std::string& file) {
    // Everything the child needs is made before the fork.
    std::vector<std::string> argvText{program};
    argvText.insert(argvText.end(), args.begin(), args.end());
    std::vector<std::string> envText = user.Environment;
    const std::vector<char*> argv = Pointers(argvText);
    const std::vector<char*> envp = Pointers(envText);
    const bool root = ::geteuid() == 0;
    rlimit files {};
    const int fallbackLimit =
        ::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < 65536 ? static_cast<int>(files.rlim_cur) : 65536;

    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return LaunchResult::Failed;
    const pid_t middle = ::fork();
    if (middle == 0) {
        // The middle child ends at once, so that the launched program is nobody's child here and
        // the run never has to wait for it. _Fork runs no fork handlers, which could wait for
        // locks of the parent's other threads.
        const pid_t launched = ::_Fork();
        if (launched != 0) ::_exit(launched < 0 ? 1 : 0);
        const int out = report[1];
        CloseRange(3, out - 1, fallbackLimit);
        CloseRange(out + 1, ~0U >> 1, fallbackLimit);
        const int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (null >= 0) ::dup2(null, STDIN_FILENO);
        ResetSignals();
        ::setsid();
        if (::chdir("/") != 0 || !DropRights(user.Ids, root)) Fail(out, kDrop, errno);
        if (!file.empty() && ::access(file.c_str(), R_OK) != 0) Fail(out, kRead, errno);
        ::execve(program.c_str(), argv.data(), envp.data());
        Fail(out, kExec, errno);
    }
    ::close(report[1]);
    int status = 0;
    pid_t waited = -1;
    if (middle > 0) {
        do waited = ::waitpid(middle, &status, 0);
        while (waited < 0 && errno == EINTR);
    }
    ChildFailure failure{};
    ssize_t got = 0;
    if (waited == middle && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        do got = ::read(report[0], &failure, sizeof failure);
        while (got < 0 && errno == EINTR);
    } else {
        got = -1;
    }
    ::close(report[0]);
    if (got == 0) return LaunchResult::Started;  // the report pipe closed on execve
    if (got == static_cast<ssize_t>(sizeof failure) && failure.Stage == kRead) return LaunchResult::Unreadable;
    return LaunchResult::Failed;
}

std::string SystemProgram(const std::string& name) {
    if (name.empty() || name.find('/') != std::string::npos) return {};
    std::istringstream folders(kSystemPath);
    for (std::string folder; std::getline(folders, folder, ':');) {
        const std::string path = folder + "/" + name;
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0) return path;
    }
    return {};
}

}  // namespace velkor
