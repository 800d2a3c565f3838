// Replacing a file whole, relative to its folder opened once. The new contents go into a new file
// made beside the old one (O_EXCL: never an existing file, never through a link), are synced
// (unless the file is not meant to outlast a crash), and are renamed over the name. A link that
// stands at the name is replaced, never written through, and a folder swapped for a link after it
// was opened cannot move the write elsewhere.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/UniqueFd.h"

namespace velkor {

// The folder, for the calls below; not ok (errno set) when it cannot be opened.
UniqueFd OpenFolder(const std::filesystem::path& folder);

// What the new file looks like. A replaced file lends its mode and group only when it is the
// writer's own (its owner is the thread's file-system user): another user's file at the name
// would give the writer's new file a look that user chose.
struct NewFileLook {
    mode_t CreateMode = 0600;    // for a file that replaces none; the umask applies
    std::optional<mode_t> Mode;  // set as it is (a replaced file's mode)
    std::optional<gid_t> Group;  // kept where the writer may give it; else the writer's own
    // The file and the rename are flushed to the disk; false for a file that lives no longer
    // than the run, which a crash may lose.
    bool Flush = true;
};

// Whether name in folder is one of the temporary files a replacement of target makes:
// ".<target>.velkor-" and six letters or digits.
bool IsTemporaryFileOf(std::string_view target, std::string_view name);

// Replaces file with bytes as a program saving a document does: a new file is made in the file's
// folder and renamed over the name. An existing file the writer may not change is left alone; the
// replacement of the writer's own file keeps its permissions, that of another user's file (one
// slipped in at the name in a sticky folder) and a new one are made as any program makes one (the
// umask decides) and are the writer's; a link at the name is replaced, never written through. A
// run for a desktop user (after sudo) writes as that user wherever the file lies; root's own run
// writes a folder of another user as that user (platform/FsIdentity.h). Empty when it succeeded,
// else why not; the file is then as it was.
std::string ReplaceFileWith(const std::filesystem::path& file, std::string_view bytes);

// Runs hook in each ReplaceFileWith of the calling thread after the writer was chosen, before the
// name is looked at: a test slips a file in at that moment. An empty hook ends it.
void SetWriterChosenHook(std::function<void()> hook);

// Writes bytes into a new file in folder and renames it over name. Empty when it succeeded, else
// the reason (the system's text for the step that failed); name is then as it was.
std::string ReplaceFileAt(int folder, const std::string& name, std::string_view bytes, const NewFileLook& look);

}  // namespace velkor
