#include "platform/SettingsStore.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace velkor {

namespace {

// No settings file comes near this; anything bigger is not one.
constexpr off_t kMaxFileBytes = 16 * 1024 * 1024;

class UniqueFd {
public:
    explicit UniqueFd(int fd) : fd_(fd) {}
    ~UniqueFd() {
        if (fd_ >= 0) ::close(fd_);
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    int get() const { return fd_; }
    bool ok() const { return fd_ >= 0; }
    // Closes now and reports whether the close succeeded (a write error can show only here).
    bool Close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

std::filesystem::path HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    // The reentrant form: settings are read from worker threads too.
    passwd pw{};
    passwd* found = nullptr;
    char buffer[4096];
    if (::getpwuid_r(::geteuid(), &pw, buffer, sizeof buffer, &found) == 0 && found && pw.pw_dir)
        return pw.pw_dir;
    return {};
}

// Makes every missing folder of path with mode 0700.
bool MakeFolders(const std::filesystem::path& path) {
    std::filesystem::path partial;
    for (const auto& part : path) {
        partial /= part;
        if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The name of a temporary file for file, before mkostemp fills in the Xs. The word "velkor"
// keeps it apart from the temporary files of other programs that write beside the target.
std::string TempPattern(const std::filesystem::path& file) {
    return "." + file.filename().string() + ".velkor-XXXXXX";
}

// Removes the temporary files writers killed before their rename left beside file. Only a
// writer that holds the lock makes one, so any there while we hold it belongs to a dead writer;
// a file of that name that is not a regular file of this user is none of ours.
void RemoveLeftovers(const std::filesystem::path& file) {
    const std::string pattern = TempPattern(file);
    const std::string prefix = pattern.substr(0, pattern.size() - 6);
    std::error_code ec;
    for (std::filesystem::directory_iterator it(file.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        struct stat st {};
        if (name.size() == pattern.size() && name.compare(0, prefix.size(), prefix) == 0 &&
            ::lstat(it->path().c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid())
            ::unlink(it->path().c_str());
    }
}

// Where the settings really live: a symbolic link is followed to its target (at most 40
// links, as the kernel does), so that a write replaces the target, not the link.
std::optional<std::filesystem::path> FollowLinks(std::filesystem::path file) {
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        if (!std::filesystem::is_symlink(file, ec)) return file;
        const std::filesystem::path target = std::filesystem::read_symlink(file, ec);
        if (ec) return std::nullopt;
        file = target.is_absolute() ? target : file.parent_path() / target;
    }
    return std::nullopt;
}

// What a replacement keeps of the file it replaces: a root run (sudo -E, say) that writes a
// user's settings must leave them the user's, or the user's own runs can no longer write them.
struct Kept {
    mode_t Mode;
    uid_t Owner;
    gid_t Group;
};

bool HasChownCapability() {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (::syscall(SYS_capget, &header, data) != 0) return ::geteuid() == 0;
    return (data[CAP_TO_INDEX(CAP_CHOWN)].effective & CAP_TO_MASK(CAP_CHOWN)) != 0;
}

// Whether this process may give a file it makes this owner and group, as fchown will judge it:
// its own user with one of its groups, or anyone with the capability to change owners.
bool MayGiveOwner(uid_t owner, gid_t group) {
    if (owner == ::geteuid() && group == ::getegid()) return true;
    if (HasChownCapability()) return true;
    if (owner != ::geteuid()) return false;
    std::vector<gid_t> groups(static_cast<size_t>(std::max(0, ::getgroups(0, nullptr))));
    const int n = ::getgroups(static_cast<int>(groups.size()), groups.data());
    return n >= 0 && std::find(groups.begin(), groups.begin() + n, group) != groups.begin() + n;
}

// Gives the open file the kept owner and group, when it has others.
bool GiveOwner(int fd, const Kept& kept) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return false;
    return (st.st_uid == kept.Owner && st.st_gid == kept.Group) || ::fchown(fd, kept.Owner, kept.Group) == 0;
}

// Writes text into a new file in folder, syncs it and renames it over file, with the owner,
// group and mode of the file it replaces (when there is one). Empty when it succeeded, else why
// not; the file is then as it was.
std::string ReplaceFile(const std::filesystem::path& file, const std::string& text, const std::optional<Kept>& kept) {
    const std::filesystem::path folder = file.parent_path();
    std::string temp = (folder / TempPattern(file)).string();
    UniqueFd fd(::mkostemp(temp.data(), O_CLOEXEC));
    if (!fd.ok()) return "cannot write " + file.string();
    // The owner first: a change of owner clears the set-id bits of the mode.
    const bool owned = !kept || GiveOwner(fd.get(), *kept);
    const bool written = owned && (!kept || ::fchmod(fd.get(), kept->Mode) == 0) && WriteAll(fd.get(), text) &&
                         ::fsync(fd.get()) == 0;
    if (!fd.Close() || !written || ::rename(temp.c_str(), file.c_str()) != 0) {
        ::unlink(temp.c_str());
        return owned ? "cannot write " + file.string()
                     : "cannot give the new settings file the owner of the old one, left as it is: " + file.string();
    }
    // The rename itself lasts only once the folder is synced; the data is safe either way.
    UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.ok()) ::fsync(dir.get());
    return {};
}

// Whether a write may replace file: empty when it may, else why not. A file that exists gives
// its contents and what its replacement keeps; a missing one is a new, empty file.
std::string CheckReplaceable(const std::filesystem::path& file, SettingsData& data, std::optional<Kept>& kept) {
    data = SettingsData{};
    kept.reset();
    struct stat st {};
    if (::lstat(file.c_str(), &st) != 0)
        return errno == ENOENT ? std::string() : "cannot reach the settings file " + file.string();
    if (!S_ISREG(st.st_mode)) return "the settings file is not a regular file, left as it is: " + file.string();
    // Read-only is the user's word, also for root, whom access() would let through.
    if ((st.st_mode & 0222) == 0 || ::access(file.c_str(), W_OK) != 0)
        return "the settings file is read-only: " + file.string();
    // A replacement owned by someone else would take the file from its owner.
    if (!MayGiveOwner(st.st_uid, st.st_gid))
        return "the settings file belongs to a user or group this process may not give files to, left as it is: " +
               file.string();
    // Never replace a file that could not be read or is not ours.
    std::optional<SettingsData> read = SettingsStore(file).Load();
    if (!read) return "not a settings file of this version, left as it is: " + file.string();
    data = std::move(*read);
    kept = Kept{static_cast<mode_t>(st.st_mode & 07777), st.st_uid, st.st_gid};
    return {};
}

}  // namespace

SettingsStore SettingsStore::ForCurrentUser() {
    if (const char* file = std::getenv("VELKOR_REGISTRY"); file && *file) return SettingsStore(file);
    std::filesystem::path config;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/') {
        config = xdg;
    } else if (auto home = HomeFolder(); !home.empty()) {
        config = home / ".config";
    } else {
        return SettingsStore({});
    }
    return SettingsStore(config / "velkor" / "registry");
}

std::optional<SettingsData> SettingsStore::Load() const {
    if (file_.empty()) return std::nullopt;
    // Non-blocking: a FIFO or device in the file's place must not stop the program on open.
    // It is refused just below; a regular file reads the same either way.
    UniqueFd fd(::open(file_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!fd.ok()) return errno == ENOENT ? std::optional<SettingsData>(SettingsData{}) : std::nullopt;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxFileBytes)
        return std::nullopt;
    std::string text;
    char buffer[8192];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
        if (text.size() > static_cast<std::size_t>(kMaxFileBytes)) return std::nullopt;
    }
    return SettingsData::Parse(text);
}

bool SettingsStore::Update(const std::function<void(SettingsData&)>& change) {
    failure_.clear();
    auto fail = [this](std::string why) {
        failure_ = std::move(why);
        return false;
    };
    if (file_.empty() || file_.filename().empty()) return fail("no settings file is known");
    const std::optional<std::filesystem::path> target =
        FollowLinks(file_.has_parent_path() ? file_ : std::filesystem::path(".") / file_);
    if (!target) return fail("the settings file is a link that leads nowhere: " + file_.string());
    const std::filesystem::path& file = *target;
    SettingsData data;
    std::optional<Kept> kept;
    // A write that will be refused touches nothing: no lock file, no clean-up beside the target.
    if (std::string why = CheckReplaceable(file, data, kept); !why.empty()) return fail(std::move(why));
    if (!MakeFolders(file.parent_path())) return fail("cannot make the folder " + file.parent_path().string());
    const std::string lockName = file.string() + ".lock";
    UniqueFd lock(::open(lockName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (!lock.ok()) return fail("cannot lock " + lockName);
    int locked;
    while ((locked = ::flock(lock.get(), LOCK_EX)) != 0 && errno == EINTR) {
    }
    if (locked != 0) return fail("cannot lock " + lockName);
    // Read again under the lock: another writer may have changed other values meanwhile.
    if (std::string why = CheckReplaceable(file, data, kept); !why.empty()) return fail(std::move(why));
    // The lock file is the settings' owner's too, who must still open it: one that root made,
    // now or in an earlier run, would shut them out.
    if (kept && !GiveOwner(lock.get(), *kept)) return fail("cannot give " + lockName + " the settings file's owner");
    RemoveLeftovers(file);
    change(data);
    if (std::string why = ReplaceFile(file, data.Serialise(), kept); !why.empty()) return fail(std::move(why));
    return true;
}

bool SettingsStore::SetValue(std::string_view key, SettingsValue value) {
    return Update([&](SettingsData& data) { data.Set(key, std::move(value)); });
}

}  // namespace velkor
