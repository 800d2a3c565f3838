// The X display's cookie of a privileged run that acts for a desktop user. The caller names the
// authority file (XAUTHORITY), and a root run that read it on its own rights would hand a cookie
// only root may read to whatever display the caller names. So the file is read with that user's
// rights and copied into the run's private temporary folder, where the display library reads it.
#pragma once

#include <string>

#include "platform/Accounts.h"

namespace velkor {

// XAUTHORITY when there is no cookie: a file without entries, so that the display library falls
// back on no other file (root's own ~/.Xauthority above all).
inline constexpr char kNoDisplayAuthority[] = "/dev/null";

// The authority file of user: named when not empty, else ".Xauthority" in home (the home of the
// user's account entry; none when empty or not absolute). It is read as user and copied into the
// private temporary folder (platform/TempDir.h); the copy is removed when the process ends.
// Gives the copy's path, or kNoDisplayAuthority when user may not read the file, it is not a
// regular file or too big for one, or no copy could be made.
std::string CopyDisplayAuthority(const Credentials& user, const std::string& named, const std::string& home);

}  // namespace velkor
