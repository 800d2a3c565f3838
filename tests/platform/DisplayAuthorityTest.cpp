#include "platform/DisplayAuthority.h"

#include "platform/PrivilegedRun.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "support/ScopedRegistry.h"

namespace velkor {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What the caller may name in a cookie's place: only a regular file the user may read gives a
// copy; anything else, a pipe above all (which would hold the start for ever), gives no cookie.
TEST(DisplayAuthority, CopiesOnlyARegularFileOfTheUsersAndOpensNothingElse) {
    const test::TempFolder folder("/tmp");
    const fs::path cookies = folder.Path() / "cookies";
    std::ofstream(cookies, std::ios::binary) << std::string("\xff\xff\0\0\0\x01" "0", 7);
    const fs::path home = folder.Path() / "home";
    fs::create_directories(home);
    fs::copy_file(cookies, home / ".Xauthority");
    const fs::path pipe = folder.Path() / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const FsIdentity self{::geteuid(), ::getegid(), SupplementaryGroups()};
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
        EXPECT_EQ(ReadFile(copy), ReadFile(cookies));
        struct stat st {};
        ASSERT_EQ(::lstat(copy.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_mode & 077, 0u);
    }
}

}  // namespace
}  // namespace velkor
