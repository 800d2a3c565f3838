// Which replacements of a file flush it to the disk: a flush costs a slow disk's wait, so a file
// that lives no longer than the run makes none, and one that must outlast a crash still does.
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "platform/Accounts.h"
#include "platform/DisplayAuthority.h"
#include "platform/FileReplace.h"
#include "platform/SettingsStore.h"
#include "support/ScopedRegistry.h"

namespace {

std::atomic<int> g_fsyncs{0};

}  // namespace

// The program's code is linked into this executable, so its fsync calls come here: counted and
// done by the kernel.
extern "C" int fsync(int fd) {
    ++g_fsyncs;
    return static_cast<int>(::syscall(SYS_fsync, fd));
}

namespace velkor {
namespace {

namespace fs = std::filesystem;

TEST(FileReplace, FlushesTheFileAndItsFolderUnlessTheFileLivesNoLongerThanTheRun) {
    const test::TempFolder folder;
    const fs::path cookies = folder.Path() / "cookies";
    std::ofstream(cookies, std::ios::binary) << "cookie";
    const Credentials self{::geteuid(), ::getegid(), SupplementaryGroups()};
    const auto setting = [&] {
        return SettingsStore(folder.Path() / "registry").SetValue("SOFTWARE\\Velkor", {"A", SettingsType::String, {'a'}});
    };
    const auto saved = [&] { return ReplaceFileWith(folder.Path() / "saved", "result").empty(); };
    const auto cookie = [&] { return CopyDisplayAuthority(self, cookies.string(), "") != kNoDisplayAuthority; };
    const struct {
        const char* name;
        std::function<bool()> write;
        int fsyncs;
    } cases[] = {
        {"a settings value", setting, 2},
        {"a saved file", saved, 2},
        {"the display cookie's copy", cookie, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = g_fsyncs;
        ASSERT_TRUE(c.write());
        EXPECT_EQ(g_fsyncs - before, c.fsyncs);
    }
}

}  // namespace
}  // namespace velkor
