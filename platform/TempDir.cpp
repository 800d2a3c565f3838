#include "platform/TempDir.h"

#include "platform/FsIdentity.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <vector>

namespace velkor {

namespace {

bool IsPlainName(const std::string& name) {
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) {
        errno = EINVAL;
        return false;
    }
    return true;
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// A base folder that can take our temporary folder.
struct Base {
    std::string Path;  // with no link in it
    bool Shared;       // sticky and writable by others: only a fresh mkdtemp folder is ours there
};

// Every folder of path, from the root down, belongs to root or to us and can be written by no one
// else unless it is sticky: then nobody else can rename a folder of the path or put a link there.
std::optional<Base> SafeBase(const char* candidate) {
    if (!candidate || candidate[0] != '/') return std::nullopt;
    char* resolved = ::realpath(candidate, nullptr);
    if (!resolved) return std::nullopt;
    const std::string path = resolved;
    std::free(resolved);
    std::vector<std::string> parts{"/"};
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        parts.push_back(path.substr(0, slash));
    if (path != "/") parts.push_back(path);
    bool shared = false;
    for (const std::string& part : parts) {
        struct stat st {};
        if (::lstat(part.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
        if (st.st_uid != 0 && st.st_uid != ::geteuid()) return std::nullopt;
        shared = OthersMayWrite(st);
        if (shared && !IsSticky(st)) return std::nullopt;
    }
    return Base{path, shared};
}

// The folder at path when it is a real folder of ours; one left open to others (by an old umask) is
// closed through its descriptor.
std::shared_ptr<HeldFolder> OwnFolder(const std::string& path) {
    std::shared_ptr<HeldFolder> folder = HeldFolder::Open(path);
    struct stat st {};
    if (!folder || ::fstat(folder->Descriptor(), &st) != 0 || st.st_uid != ::geteuid()) return nullptr;
    if ((st.st_mode & 077) != 0 && ::fchmod(folder->Descriptor(), 0700) != 0) return nullptr;
    return folder;
}

std::shared_ptr<const HeldFolder> MakeIn(const Base& base) {
    const std::string usual = (base.Path == "/" ? "" : base.Path) + "/velkor-" + std::to_string(::geteuid());
    if (!base.Shared) {
        ::mkdir(usual.c_str(), 0700);  // it may be there from an earlier run
        if (auto folder = OwnFolder(usual)) return folder;
    }
    std::string fresh = usual + "-XXXXXX";
    if (!::mkdtemp(fresh.data())) return nullptr;  // made 0700
    // No later run finds it again: left empty, it goes with this one.
    std::shared_ptr<HeldFolder> folder = OwnFolder(fresh);
    if (folder) folder->RemoveWhenEmptyAtEnd();
    return folder;
}

}  // namespace

std::shared_ptr<HeldFolder> HeldFolder::Open(const std::string& path) {
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.ok()) return nullptr;
    std::string kept = path;
    while (kept.size() > 1 && kept.back() == '/') kept.pop_back();
    return std::make_shared<HeldFolder>(Key(), std::move(fd), std::move(kept));
}

HeldFolder::~HeldFolder() {
    // Only an empty folder goes; one that holds a file handed to the desktop stays for it.
    if (removeWhenEmpty_ && IsAtPath()) ::rmdir(path_.c_str());
}

bool HeldFolder::IsAtPath() const {
    struct stat there {}, held {};
    return ::lstat(path_.c_str(), &there) == 0 && S_ISDIR(there.st_mode) && ::fstat(fd_.get(), &held) == 0 &&
           SameFile(there, held);
}

int HeldFolder::CreateFile(const std::string& name) const {
    if (!IsPlainName(name)) return -1;
    return ::openat(fd_.get(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

int HeldFolder::OpenFile(const std::string& name) const {
    if (!IsPlainName(name)) return -1;
    // Not blocking: a pipe in the file's place must not hold the open.
    const int fd = ::openat(fd_.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    struct stat st {};
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

bool HeldFolder::HasFile(const std::string& name) const {
    struct stat st {};
    return IsPlainName(name) && ::fstatat(fd_.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
}

bool HeldFolder::Rename(const std::string& from, const std::string& to) const {
    return IsPlainName(from) && IsPlainName(to) && ::renameat(fd_.get(), from.c_str(), fd_.get(), to.c_str()) == 0;
}

bool HeldFolder::Remove(const std::string& name) const {
    return IsPlainName(name) && (::unlinkat(fd_.get(), name.c_str(), 0) == 0 || errno == ENOENT);
}

std::shared_ptr<const HeldFolder> MakePrivateTempFolder() {
    const char* const candidates[] = {std::getenv("XDG_RUNTIME_DIR"), std::getenv("TMPDIR"), "/tmp"};
    for (const char* candidate : candidates)
        if (const std::optional<Base> base = SafeBase(candidate))
            if (auto folder = MakeIn(*base)) return folder;
    return nullptr;
}

std::shared_ptr<const HeldFolder> PrivateTempFolder() {
    static std::mutex mutex;
    static std::shared_ptr<const HeldFolder> folder;
    std::lock_guard lock(mutex);
    // Gone (a tmp cleaner removed it, or it was moved): its path no longer leads to the folder we
    // hold, whose inode no other folder can take while we hold it. Whoever still holds the old one
    // keeps it; later uses get a new one.
    if (folder && !folder->IsAtPath()) folder = nullptr;
    if (!folder) folder = MakePrivateTempFolder();
    return folder;
}

}  // namespace velkor
