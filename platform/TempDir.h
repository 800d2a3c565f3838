// A folder for this user's temporary files that no one else can enter or swap.
#pragma once

#include <optional>
#include <string>

namespace velkor {

// "velkor-<uid>" in $XDG_RUNTIME_DIR, else in $TMPDIR, else in /tmp (the first of them that is
// an existing absolute folder), without a trailing "/". A folder of that name that is a link,
// belongs to someone else or is open to others is refused and a fresh one is made beside it.
// Nothing when no folder can be made.
std::optional<std::string> PrivateTempDir();

}  // namespace velkor
