// A folder for this user's temporary files that no one else can enter or swap, held open so that
// every file in it is made relative to the folder itself rather than to its path.
#pragma once

#include <memory>
#include <string>

#include "platform/UniqueFd.h"

namespace velkor {

// A folder held open for the life of its owner. Its files are made, read, renamed and removed
// through its descriptor: a link put in place of its path, or of one of its files, is never
// followed. Names are plain names (no "/", not "." or ".."). Failures give -1 or false with errno.
class HeldFolder {
public:
    // The folder at path itself (a link there is refused); nothing when it cannot be opened.
    static std::shared_ptr<HeldFolder> Open(const std::string& path);

    // Where the folder was when it was opened, without a trailing "/".
    const std::string& Path() const { return path_; }
    int Descriptor() const { return fd_.get(); }
    // Path() still leads to this folder, with no link at its end.
    bool IsAtPath() const;

    // A new file for writing, readable by its owner alone.
    int CreateFile(const std::string& name) const;
    // A regular file for reading.
    int OpenFile(const std::string& name) const;
    // A regular file of that name is there.
    bool HasFile(const std::string& name) const;
    bool Rename(const std::string& from, const std::string& to) const;
    // True when nothing of that name is left.
    bool Remove(const std::string& name) const;

    // Made only by Open (the key is private to it).
    class Key {
        friend class HeldFolder;
        Key() = default;
    };
    HeldFolder(Key, UniqueFd fd, std::string path) : fd_(std::move(fd)), path_(std::move(path)) {}
    ~HeldFolder();
    HeldFolder(const HeldFolder&) = delete;
    HeldFolder& operator=(const HeldFolder&) = delete;

    // Removes the folder when its last holder lets it go, if nothing is left in it and its path
    // still leads to it.
    void RemoveWhenEmptyAtEnd() { removeWhenEmpty_ = true; }

private:
    UniqueFd fd_;
    std::string path_;
    bool removeWhenEmpty_ = false;
};

// A private temporary folder of the effective user, made now. Its place: the first of
// $XDG_RUNTIME_DIR, $TMPDIR and /tmp whose every folder, from the root down, belongs to root or to
// the effective user and can be written by no one else unless it is sticky (so that nobody else
// can rename a part of the path). In such a folder that no one else can write it is
// "velkor-<euid>", reused from run to run (a link, or a folder of someone else's, in that place is
// left alone and a fresh one is made beside it); in a sticky folder that others can write it is a
// fresh one made by mkdtemp, removed when its last holder lets it go if it is empty then. Nothing
// when no folder can be made.
std::shared_ptr<const HeldFolder> MakePrivateTempFolder();

// The process's private temporary folder: made by MakePrivateTempFolder on first use, then held
// while its path leads to it; made again on the next use once it has gone (removed by a tmp cleaner,
// or moved), and tried again on the next use when none could be made.
std::shared_ptr<const HeldFolder> PrivateTempFolder();

}  // namespace velkor
