#include "platform/SettingsStore.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/Accounts.h"
#include "platform/FileRead.h"
#include "platform/FileReplace.h"
#include "platform/FsIdentity.h"
#include "platform/PrivilegedRun.h"
#include "platform/SettingsBatch.h"
#include "platform/UniqueFd.h"

namespace velkor {

namespace {

// No settings file comes near this; anything bigger is not one.
constexpr std::size_t kMaxFileBytes = 16 * 1024 * 1024;

std::filesystem::path HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const std::optional<Account> account = LookUpAccount(::geteuid())) return account->Home;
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

// The settings in an open file; nothing when it is not a regular file, too big, unreadable or
// not ours.
std::optional<SettingsData> ReadSettings(int fd) {
    const std::optional<std::string> text = ReadWholeFile(fd, kMaxFileBytes);
    if (!text) return std::nullopt;
    return SettingsData::Parse(*text);
}

// Removes the temporary files writers killed before their rename left beside file. Only a
// writer that holds the lock makes one, so any there while we hold it belongs to a dead writer;
// a file of that name that is not a regular file of this writer is none of ours.
void RemoveLeftovers(int folder, const std::string& file) {
    UniqueFd listing(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!listing.ok()) return;
    DIR* dir = ::fdopendir(listing.get());
    if (!dir) return;
    listing.Release();  // the stream owns the descriptor now
    const uid_t writer = CurrentFsUid();
    while (const dirent* entry = ::readdir(dir)) {
        struct stat st {};
        if (IsTemporaryFileOf(file, entry->d_name) &&
            ::fstatat(folder, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
            st.st_uid == writer)
            ::unlinkat(folder, entry->d_name, 0);
    }
    ::closedir(dir);
}

// Where the settings really live: a symbolic link is followed to its target (at most 40
// links, as the kernel does), so that a write replaces the target, not the link. Only a link of
// root's or of the writer's own is followed, as the kernel does in a folder others may write
// (protected_symlinks), whatever that setting: these links are read here, not by the kernel, and a
// link someone else put at the name after the writer was chosen would lead the write into any file
// the writer may change. Why not, when it is not followed.
std::optional<std::filesystem::path> FollowLinks(const std::filesystem::path& named, std::string& why) {
    std::filesystem::path file = named;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(file.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return file;
        if (st.st_uid != 0 && st.st_uid != CurrentFsUid()) {
            why = "the settings file is a link of user " + std::to_string(st.st_uid) + ", not followed: " +
                  file.string();
            return std::nullopt;
        }
        std::error_code ec;
        const std::filesystem::path target = std::filesystem::read_symlink(file, ec);
        if (ec) break;
        file = target.is_absolute() ? target : file.parent_path() / target;
    }
    why = "the settings file is a link that leads nowhere: " + named.string();
    return std::nullopt;
}

// Whether a write may replace name in folder: empty when it may, else why not. A file that
// exists gives its contents and what its replacement keeps; a missing one is a new, empty file.
std::string CheckReplaceable(int folder, const std::filesystem::path& file, SettingsData& data, NewFileLook& look) {
    data = SettingsData{};
    look = NewFileLook{};
    const std::string name = file.filename().string();
    struct stat st {};
    if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? std::string() : "cannot reach the settings file " + file.string();
    if (!S_ISREG(st.st_mode)) return "the settings file is not a regular file, left as it is: " + file.string();
    // Read-only is the user's word, also for root, whom the access check would let through.
    if ((st.st_mode & 0222) == 0 || ::faccessat(folder, name.c_str(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0)
        return "the settings file is read-only: " + file.string();
    // A replacement made by someone else would take the file from its owner.
    if (st.st_uid != CurrentFsUid())
        return "the settings file belongs to another user, left as it is: " + file.string();
    // Never replace a file that could not be read or is not ours.
    UniqueFd fd(::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    std::optional<SettingsData> read = fd.ok() ? ReadSettings(fd.get()) : std::nullopt;
    if (!read) return "not a settings file of this version, left as it is: " + file.string();
    data = std::move(*read);
    look.Mode = static_cast<mode_t>(st.st_mode & 07777);
    look.Group = st.st_gid;
    return {};
}

// Whether this run told a failure yet.
std::atomic<bool> told{false};

// The first failure of a run goes to standard error; the settings have no window of their own.
void TellOnce(const std::string& why) {
    if (!told.exchange(true)) std::fprintf(stderr, "velkor: the settings were not saved: %s\n", why.c_str());
}

}  // namespace

SettingsStore SettingsStore::ForCurrentUser() {
    if (const char* file = std::getenv("VELKOR_REGISTRY"); file && *file) {
        const std::optional<DesktopUser>& user = DesktopUserOfThisRun();
        return SettingsStore(file, user ? std::optional<Credentials>(user->Ids) : std::nullopt);
    }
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
    const ScopedFsIdentity as(as_);
    if (!as.Taken()) return std::nullopt;
    // Non-blocking: a FIFO or device in the file's place must not stop the program on open.
    // It is refused when read; a regular file reads the same either way.
    UniqueFd fd(::open(file_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!fd.ok()) return errno == ENOENT ? std::optional<SettingsData>(SettingsData{}) : std::nullopt;
    return ReadSettings(fd.get());
}

bool SettingsStore::Update(const std::function<void(SettingsData&)>& change) {
    failure_.clear();
    if (file_.empty() || file_.filename().empty()) {
        failure_ = "no settings file is known";
    } else {
        const std::filesystem::path named = file_.has_parent_path() ? file_ : std::filesystem::path(".") / file_;
        // Decided before anything is touched, from the path as it stands; inside the scope the
        // kernel judges every step as that user would be judged.
        const ScopedFsIdentity as(WriterFor(named, as_));
        if (!as.Taken()) failure_ = as.Failure() + ": " + named.string();
        else if (Write(named, change)) return true;
    }
    TellOnce(failure_);
    return false;
}

bool SettingsStore::Write(const std::filesystem::path& named, const std::function<void(SettingsData&)>& change) {
    auto fail = [this](std::string why) {
        failure_ = std::move(why);
        return false;
    };
    std::string unfollowed;
    const std::optional<std::filesystem::path> target = FollowLinks(named, unfollowed);
    if (!target) return fail(std::move(unfollowed));
    const std::filesystem::path& file = *target;
    const std::string name = file.filename().string();
    SettingsData data;
    NewFileLook look;
    // Every step below goes through this one descriptor of the folder: a folder swapped for a
    // link after it was opened cannot move the write elsewhere.
    UniqueFd folder = OpenFolder(file.parent_path());
    if (!folder.ok() && errno == ENOENT && MakeFolders(file.parent_path())) folder = OpenFolder(file.parent_path());
    if (!folder.ok()) return fail("cannot reach the folder " + file.parent_path().string());
    // A write that will be refused touches nothing: no lock file, no clean-up beside the target.
    if (std::string why = CheckReplaceable(folder.get(), file, data, look); !why.empty()) return fail(std::move(why));
    const std::string lockName = name + ".lock";
    // Never through a link, and only a regular file: a lock planted as a link to another file
    // must not make us create or open that file.
    UniqueFd lock(::openat(folder.get(), lockName.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
    struct stat st {};
    if (!lock.ok() || ::fstat(lock.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return fail("cannot lock " + (file.parent_path() / lockName).string());
    int locked;
    while ((locked = ::flock(lock.get(), LOCK_EX)) != 0 && errno == EINTR) {
    }
    if (locked != 0) return fail("cannot lock " + (file.parent_path() / lockName).string());
    // Read again under the lock: another writer may have changed other values meanwhile.
    if (std::string why = CheckReplaceable(folder.get(), file, data, look); !why.empty()) return fail(std::move(why));
    if (checkedHook_) checkedHook_();
    RemoveLeftovers(folder.get(), name);
    change(data);
    if (std::string why = ReplaceFileAt(folder.get(), name, data.Serialise(), look); !why.empty())
        return fail("cannot write " + file.string() + ": " + why);
    return true;
}

void SettingsStore::StartNewRun() { told = false; }

bool SettingsStore::SetValue(std::string_view key, SettingsValue value) {
    // In a batch of this thread the value waits for the batch's one write.
    if (SettingsBatch* batch = SettingsBatch::OpenFor(file_)) {
        failure_.clear();
        batch->Gather(key, std::move(value));
        return true;
    }
    return Update([&](SettingsData& data) {
        // Under the file's lock: a batch of another thread that took the name before leaves it
        // out when it ends, and so keeps this later value.
        SettingsBatch::Written(file_, key, value.Name);
        data.Set(key, std::move(value));
    });
}

}  // namespace velkor
