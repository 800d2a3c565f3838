#include "platform/DisplayAuthority.h"

#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <optional>

#include "platform/FileRead.h"
#include "platform/FileReplace.h"
#include "platform/FsIdentity.h"
#include "platform/TempDir.h"
#include "platform/UniqueFd.h"

namespace velkor {

namespace {

// An authority file holds a few entries of a few hundred bytes.
constexpr std::size_t kMaxAuthorityBytes = 1024 * 1024;

// This process's copy, removed when the process ends.
class HeldCopy {
public:
    ~HeldCopy() {
        if (folder_) folder_->Remove(name_);
    }
    void Keep(std::shared_ptr<const HeldFolder> folder, std::string name) {
        folder_ = std::move(folder);
        name_ = std::move(name);
    }

private:
    std::shared_ptr<const HeldFolder> folder_;
    std::string name_;
};

HeldCopy& Copy() {
    static HeldCopy copy;
    return copy;
}

std::optional<std::string> ReadAs(const Credentials& user, const std::string& path) {
    const ScopedFsIdentity as(user);
    if (!as.Taken()) return std::nullopt;
    // Not blocking: a pipe named in the file's place must not hold the start.
    const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.ok()) return std::nullopt;
    return ReadWholeFile(fd.get(), kMaxAuthorityBytes);
}

}  // namespace

std::string CopyDisplayAuthority(const Credentials& user, const std::string& named, const std::string& home) {
    std::string file = named;
    if (file.empty() && !home.empty() && home[0] == '/') file = home + "/.Xauthority";
    if (file.empty()) return kNoDisplayAuthority;
    const std::optional<std::string> cookies = ReadAs(user, file);
    if (!cookies) return kNoDisplayAuthority;
    std::shared_ptr<const HeldFolder> folder = PrivateTempFolder();
    if (!folder) return kNoDisplayAuthority;
    // One name for each process: runs for other users share the folder.
    const std::string name = "Xauthority-" + std::to_string(::getpid());
    NewFileLook look;
    look.Mode = 0600;
    // Removed when the run ends, and of no use after a crash: flushing it only delays the start.
    look.Flush = false;
    if (!ReplaceFileAt(folder->Descriptor(), name, *cookies, look).empty()) return kNoDisplayAuthority;
    const std::string copy = folder->Path() + "/" + name;
    Copy().Keep(std::move(folder), name);
    return copy;
}

}  // namespace velkor
