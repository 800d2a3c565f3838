// Test helpers for runs as root against scratch users: user ids that have no entry in the user
// database, given files with chown and reached by a child process that drops to them.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support/ScopedRegistry.h"

namespace velkor::test {

// A fresh folder in /tmp that anyone may enter, removed with what it holds at the end of the
// scope. Whatever a scratch user must reach lives in one: the tests' own temporary folder lies
// under the build tree, and the checkout may be in a folder only its owner may enter (root's
// home is 0700).
class ScratchFolder {
public:
    ScratchFolder() {
        if (!folder_.Path().empty() && ::chmod(folder_.Path().c_str(), 0755) != 0) ADD_FAILURE() << folder_.Path();
    }
    // Empty when it could not be made.
    const std::filesystem::path& Path() const { return folder_.Path(); }

private:
    TempFolder folder_{"/tmp"};
};

// Runs body in a child process as user and groups (the first the primary one), in folder (the
// path to it need not be open to the user); its exit code is 0 when body gave true, 1 when it gave
// false, 2 when the child could not become the user, -1 when it did not end normally.
inline int RunAs(uid_t user, const std::vector<gid_t>& groups, const std::filesystem::path& folder,
                 const std::function<bool()>& body) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::chdir(folder.c_str()) != 0 || ::setgroups(groups.size() - 1, groups.data() + 1) != 0 ||
            ::setgid(groups[0]) != 0 || ::setuid(user) != 0)
            ::_exit(2);
        ::_exit(body() ? 0 : 1);
    }
    int status = -1;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// User alone (a child process that becomes them, with no capability) meets "Permission denied"
// on the way to path.
inline bool RefusedToAlone(uid_t user, const std::filesystem::path& path) {
    const auto refused = [&] { return ::open(path.c_str(), O_PATH | O_CLOEXEC) < 0 && errno == EACCES; };
    return RunAs(user, {user}, "/", refused) == 0;
}

// A process of owner (and the group of the same number; root's own for 0) that waits in folder
// until the scope ends, and is then killed. Its working folder, /proc/<pid>/cwd, leads into folder
// past the folders above it for whoever the kernel lets follow it: owner's own processes and
// those with CAP_SYS_PTRACE in effect.
class WaitingProcess {
public:
    WaitingProcess(const std::filesystem::path& folder, uid_t owner) {
        int ready[2];
        if (::pipe2(ready, O_CLOEXEC) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            const gid_t group = owner;
            if (::chdir(folder.c_str()) != 0 ||
                (owner != 0 && (::setgroups(1, &group) != 0 || ::setgid(group) != 0 || ::setuid(owner) != 0)))
                ::_exit(2);
            ::prctl(PR_SET_DUMPABLE, 1);  // as a process the user starts: only its owner decides
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);  // also when the test dies first
            if (::write(ready[1], "1", 1) != 1) ::_exit(2);
            for (;;) ::pause();
        }
        ::close(ready[1]);
        char started = 0;
        if (pid_ > 0 && ::read(ready[0], &started, 1) == 1)
            workingFolder_ = "/proc/" + std::to_string(pid_) + "/cwd";
        ::close(ready[0]);
        if (workingFolder_.empty()) ADD_FAILURE() << "no process waits in " << folder;
    }
    ~WaitingProcess() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    WaitingProcess(const WaitingProcess&) = delete;
    WaitingProcess& operator=(const WaitingProcess&) = delete;

    // "/proc/<pid>/cwd"; empty when the process did not start there.
    const std::filesystem::path& WorkingFolder() const { return workingFolder_; }

private:
    pid_t pid_ = -1;
    std::filesystem::path workingFolder_;
};

// The calling thread's users, groups and capabilities as the kernel shows them, one line each.
inline std::string CredentialsOfThisThread() {
    std::string credentials;
    std::ifstream status("/proc/thread-self/status");
    for (std::string line; std::getline(status, line);)
        for (const char* field : {"Uid:", "Gid:", "Groups:", "CapInh:", "CapPrm:", "CapEff:"})
            if (line.rfind(field, 0) == 0) credentials += line + "\n";
    return credentials;
}

// The effective capabilities of the thread whose status file is status, as the kernel shows them.
inline std::string EffectiveCapabilitiesIn(const std::filesystem::path& status) {
    std::ifstream in(status);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("CapEff:", 0) == 0) return line.substr(line.find_first_not_of("\t ", 7));
    return "?";
}

// CapEff of a thread with no capability in effect.
inline constexpr char kNoCapability[] = "0000000000000000";

inline std::pair<uid_t, gid_t> OwnerOf(const std::filesystem::path& file) {
    struct stat st {};
    if (::lstat(file.c_str(), &st) != 0) return {0, 0};
    return {st.st_uid, st.st_gid};
}

// A file of user and group, with text and mode.
inline void PlantFile(const std::filesystem::path& file, const std::string& text, uid_t user, gid_t group,
                      mode_t mode) {
    std::ofstream(file, std::ios::binary) << text;
    ASSERT_EQ(::chown(file.c_str(), user, group), 0) << file;
    ASSERT_EQ(::chmod(file.c_str(), mode), 0) << file;
}

// A folder of user and group, with mode.
inline void PlantFolder(const std::filesystem::path& folder, uid_t user, gid_t group, mode_t mode) {
    std::filesystem::create_directories(folder);
    ASSERT_EQ(::chown(folder.c_str(), user, group), 0) << folder;
    ASSERT_EQ(::chmod(folder.c_str(), mode), 0) << folder;
}

// A symbolic link at link to target, of user and group.
inline void PlantLink(const std::filesystem::path& target, const std::filesystem::path& link, uid_t user,
                      gid_t group) {
    std::filesystem::create_symlink(target, link);
    ASSERT_EQ(::lchown(link.c_str(), user, group), 0) << link;
}

// What a file is as its owner sees it: its kind and mode, its owner and its bytes.
struct FileState {
    mode_t Mode = 0;  // 0: nothing there
    uid_t Uid = 0;
    gid_t Gid = 0;
    std::string Bytes;

    bool operator==(const FileState&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const FileState& s) {
        return out << std::oct << s.Mode << std::dec << " " << s.Uid << ":" << s.Gid << " \"" << s.Bytes << "\"";
    }
};

inline FileState StateOf(const std::filesystem::path& file) {
    struct stat st {};
    if (::lstat(file.c_str(), &st) != 0) return {};
    FileState state{st.st_mode, st.st_uid, st.st_gid, {}};
    if (S_ISREG(st.st_mode)) {
        std::ifstream in(file, std::ios::binary);
        state.Bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return state;
}

// What a folder holds as its owners see it: the folder itself (".") and each entry below it.
inline std::map<std::string, FileState> StatesIn(const std::filesystem::path& folder) {
    std::map<std::string, FileState> states{{".", StateOf(folder)}};
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        states[std::filesystem::relative(entry.path(), folder).string()] = StateOf(entry.path());
    return states;
}

}  // namespace velkor::test
