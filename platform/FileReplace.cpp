#include "platform/FileReplace.h"

#include "platform/FsIdentity.h"
#include "platform/PrivilegedRun.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <random>

namespace velkor {

namespace {

constexpr std::string_view kTempWord = ".velkor-";  // apart from other programs' temporary files
constexpr std::string_view kTempLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t kTempSuffix = 6;

std::string TempName(const std::string& target) {
    thread_local std::mt19937 random{std::random_device{}()};
    std::string name = "." + target + std::string(kTempWord);
    std::uniform_int_distribution<std::size_t> pick(0, kTempLetters.size() - 1);
    for (std::size_t i = 0; i < kTempSuffix; ++i) name += kTempLetters[pick(random)];
    return name;
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

std::string Reason() { return std::strerror(errno); }

thread_local std::function<void()> writerChosenHook;

}  // namespace

UniqueFd OpenFolder(const std::filesystem::path& folder) {
    return UniqueFd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

bool IsTemporaryFileOf(std::string_view target, std::string_view name) {
    const std::size_t prefix = 1 + target.size() + kTempWord.size();
    return name.size() == prefix + kTempSuffix && name[0] == '.' && name.substr(1, target.size()) == target &&
           name.substr(1 + target.size(), kTempWord.size()) == kTempWord &&
           name.substr(prefix).find_first_not_of(kTempLetters) == std::string_view::npos;
}

std::string ReplaceFileWith(const std::filesystem::path& file, std::string_view bytes) {
    const ScopedFsIdentity as(WriterFor(file, CallerFileIdentity()));
    if (!as.Taken()) return as.Failure();
    if (writerChosenHook) writerChosenHook();
    const std::string name = file.filename().string();
    if (name.empty() || name == "." || name == "..") return std::strerror(EISDIR);
    const UniqueFd folder = OpenFolder(file.parent_path());
    if (!folder.ok()) return Reason();
    NewFileLook look;
    look.CreateMode = 0666;
    struct stat st {};
    if (::fstatat(folder.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISDIR(st.st_mode)) return std::strerror(EISDIR);
        if (S_ISREG(st.st_mode)) {
            if (::faccessat(folder.get(), name.c_str(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0) return Reason();
            // Only the writer's own file lends its mode. Another user's may have come to the name
            // after the writer was chosen (in a sticky folder anyone may make one): its mode, open
            // to all say, would leave the writer's file open to that user.
            if (st.st_uid == CurrentFsUid()) look.Mode = st.st_mode & 0777;
        }
    }
    return ReplaceFileAt(folder.get(), name, bytes, look);
}

void SetWriterChosenHook(std::function<void()> hook) { writerChosenHook = std::move(hook); }

std::string ReplaceFileAt(int folder, const std::string& name, std::string_view bytes, const NewFileLook& look) {
    std::string temp;
    UniqueFd fd;
    for (int tries = 0; tries < 100 && !fd.ok(); ++tries) {
        temp = TempName(name);
        fd = UniqueFd(::openat(folder, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                               look.CreateMode));
        if (!fd.ok() && errno != EEXIST) return Reason();
    }
    if (!fd.ok()) return Reason();
    // The group first: a change of group clears the set-id bits of the mode. A group the
    // writer may not give is no failure: the file then has the writer's own.
    if (look.Group) {
        struct stat st {};
        if (::fstat(fd.get(), &st) == 0 && st.st_gid != *look.Group) (void)::fchown(fd.get(), -1, *look.Group);
    }
    std::string why;
    if ((look.Mode && ::fchmod(fd.get(), *look.Mode) != 0) || !WriteAll(fd.get(), bytes) ||
        (look.Flush && ::fsync(fd.get()) != 0))
        why = Reason();
    if (!fd.Close() && why.empty()) why = Reason();
    if (why.empty() && ::renameat(folder, temp.c_str(), folder, name.c_str()) != 0) why = Reason();
    if (!why.empty()) {
        ::unlinkat(folder, temp.c_str(), 0);
        return why;
    }
    // The rename itself lasts only once the folder is synced; the data is safe either way.
    if (look.Flush) ::fsync(folder);
    return {};
}

}  // namespace velkor
