/*
 * Checks which cookie sources CopyDisplayAuthority copies. It sets up a folder under /tmp holding
 * a cookie file, a home with the same bytes as .Xauthority, and a FIFO, then tries each named file
 * and home pair. Each copy that is made is opened without following links, must match the source
 * bytes, and must give no group or other permission bits.
 */
#include "platform/DisplayAuthority.h"

#include "platform/FileRead.h"
#include "platform/Accounts.h"
#include "platform/UniqueFd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include <gtest/gtest.h>

#include "support/ScopedRegistry.h"

namespace velkor {
namespace {

namespace fs = std::filesystem;

// What the caller may name in a cookie's place: only a regular file the user may read gives a
// copy; anything else, a pipe above all (which would hold the start for ever), gives no cookie.
TEST(DisplayAuthority, CopiesOnlyARegularFileOfTheUsersAndOpensNothingElse) {
    const test::TempFolder folder("/tmp");
    const fs::path cookies = folder.Path() / "cookies";
    // The explicit length keeps the embedded zero bytes. The split literal stops "0" from joining
    // the \x01 escape.
    const std::string entries("\xff\xff\0\0\0\x01" "0", 7);
    std::ofstream(cookies, std::ios::binary) << entries;
    const fs::path home = folder.Path() / "home";
    fs::create_directories(home);
    fs::copy_file(cookies, home / ".Xauthority");
    const fs::path pipe = folder.Path() / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const Credentials self{::geteuid(), ::getegid(), SupplementaryGroups()};
    const struct {
        const char* name;
        std::string named, home;
        bool copied;
    } cases[] = {
        {"the file named", cookies.string(), "", true},
        {"the home's file", "", home.string(), true},
        {"the named file before the home's", (folder.Path() / "missing").string(), home.string(), false},
        {"a pipe", pipe.string(), "", false},
        {"a folder", home.string(), "", false},
        {"nothing named, no home", "", "", false},
        {"a home that is no absolute path", "", "home", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string copy = CopyDisplayAuthority(self, c.named, c.home);
        if (!c.copied) {
            EXPECT_EQ(copy, kNoDisplayAuthority);
            continue;
        }
        ASSERT_NE(copy, kNoDisplayAuthority);
        const UniqueFd fd(::open(copy.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        EXPECT_EQ(ReadWholeFile(fd.get(), 1024), entries);
        struct stat st {};
        ASSERT_EQ(::fstat(fd.get(), &st), 0);
        EXPECT_EQ(st.st_mode & 077, 0u);
    }
}

}  // namespace
}  // namespace velkor
