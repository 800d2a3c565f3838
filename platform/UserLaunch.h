// Starting a desktop program (the document opener) from a privileged run as an ordinary user: a
// child process takes that user's groups, group and user, keeps no capability and no descriptor
// of ours, and only then executes the program, which the run does not wait for.
#pragma once

#include <string>
#include <vector>

#include "platform/PrivilegedRun.h"

namespace velkor {

enum class LaunchResult {
    Started,
    Unreadable,  // the user may not read the file the program was to open: nothing ran
    Failed,      // the rights could not be dropped, or the program could not be executed
};

// Starts program (an absolute path) with args, environment user.Environment, as user. When file is
// not empty the child first checks, with the user's rights, that the user may read it.
LaunchResult LaunchAs(const DesktopUser& user, const std::string& program, const std::vector<std::string>& args,
                      const std::string& file);

// The first executable file of that name in kSystemPath's folders; empty when there is none.
std::string SystemProgram(const std::string& name);

}  // namespace velkor
