#include "platform/SettingsStore.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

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

// Writes text into a new file in folder, syncs it and renames it over file.
bool ReplaceFile(const std::filesystem::path& file, const std::string& text) {
    const std::filesystem::path folder = file.parent_path();
    std::string temp = (folder / ("." + file.filename().string() + ".XXXXXX")).string();
    UniqueFd fd(::mkostemp(temp.data(), O_CLOEXEC));
    if (!fd.ok()) return false;
    const bool written = WriteAll(fd.get(), text) && ::fsync(fd.get()) == 0;
    if (!fd.Close() || !written || ::rename(temp.c_str(), file.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    // The rename itself lasts only once the folder is synced; the data is safe either way.
    UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.ok()) ::fsync(dir.get());
    return true;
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
    if (file_.empty() || file_.filename().empty()) return false;
    const std::filesystem::path folder = file_.has_parent_path() ? file_.parent_path() : ".";
    const std::filesystem::path file = folder / file_.filename();
    if (!MakeFolders(folder)) return false;
    const std::string lockName = file.string() + ".lock";
    UniqueFd lock(::open(lockName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (!lock.ok()) return false;
    int locked;
    while ((locked = ::flock(lock.get(), LOCK_EX)) != 0 && errno == EINTR) {
    }
    if (locked != 0) return false;
    // Read again under the lock: another writer may have changed other values meanwhile.
    std::optional<SettingsData> data = SettingsStore(file).Load();
    if (!data) return false;  // never replace a file that could not be read
    change(*data);
    return ReplaceFile(file, data->Serialise());
}

bool SettingsStore::SetValue(std::string_view key, SettingsValue value) {
    return Update([&](SettingsData& data) { data.Set(key, std::move(value)); });
}

}  // namespace velkor
