#include "platform/FsIdentity.h"

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "platform/FileReplace.h"
#include "platform/SettingsStore.h"
#include "support/ScopedRegistry.h"
#include "support/ScratchUsers.h"

namespace velkor {
namespace {

namespace fs = std::filesystem;
using test::FileState;
using test::PlantFile;
using test::PlantFolder;
using test::PlantLink;
using test::StateOf;

// Scratch users without entries in the user database, each with a group of the same number.
constexpr uid_t kA = 4261, kB = 4262;

const std::string kSettings = "VelkorRegistry\t1\nV\tSOFTWARE\\Velkor\tOld\tdword\t%07%00%00%00\n";

// What a root run writes in a folder: a result file and the settings.
constexpr const char* kResult = "Result.txt";
constexpr const char* kRegistry = "registry";

// Both files of user in folder, readable by that user alone.
void PlantBoth(const fs::path& folder, uid_t user) {
    PlantFile(folder / kResult, "the old result\r\n", user, user, 0600);
    PlantFile(folder / kRegistry, kSettings, user, user, 0600);
}

// Every entry of folder, as it stands.
std::map<std::string, FileState> Snapshot(const fs::path& folder) {
    std::map<std::string, FileState> entries;
    for (const auto& entry : fs::directory_iterator(folder)) entries[entry.path().filename()] = StateOf(entry.path());
    return entries;
}

struct Written {
    std::string Result, Settings;  // why each write was refused; empty when it went through
};

// Writes both files through folder as the privileged run does.
Written WriteBoth(const fs::path& folder) {
    Written why;
    why.Result = ReplaceFileWith(folder / kResult, "a result\r\n");
    SettingsStore store(folder / kRegistry);
    store.SetValue("SOFTWARE\\Velkor", {"New", SettingsType::Dword, {1, 0, 0, 0}});
    why.Settings = store.Failure();
    return why;
}

class FsIdentityTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "needs root to give files to scratch users and to write as them";
        ASSERT_FALSE(temp_.Path().empty());
    }
    fs::path At(const char* relative) const { return temp_.Path() / relative; }

    test::ScratchFolder temp_;  // the scratch users may walk it
};

// One user steers the path into another user's private folder: with a link or a folder swapped for
// one, at a folder of the way or at the file's own name, or with "..". Neither the result nor the
// settings are written, as either user, and the other user's files stay as they were.
TEST_F(FsIdentityTest, AWayThroughTwoUsersPlacesIsRefused) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> steer;  // by A, in the test's folder
        const char* folder;                          // where the run writes
    };
    const Case cases[] = {
        {"A's folder swapped for a link to B's private folder",
         [](const fs::path& t) { PlantLink(t / "b/private", t / "a/results", kA, kA); }, "a/results"},
        {"a relative link of A's on the way", [](const fs::path& t) { PlantLink("../b", t / "a/to-b", kA, kA); },
         "a/to-b/private"},
        {"A's links at the files' names, to B's files",
         [](const fs::path& t) {
             for (const char* name : {kResult, kRegistry}) PlantLink(t / "b/private" / name, t / "a" / name, kA, kA);
         },
         "a"},
        {"'..' out of A's folder into B's", [](const fs::path& t) { PlantFolder(t / "a/sub", kA, kA, 0755); },
         "a/sub/../../b/private"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlantFolder(At("a"), kA, kA, 0755);
        PlantFolder(At("b/private"), kB, kB, 0700);
        ASSERT_EQ(::chown(At("b").c_str(), kB, kB), 0);
        PlantBoth(At("b/private"), kB);
        c.steer(temp_.Path());
        const auto before = Snapshot(At("b/private"));

        const Written why = WriteBoth(At(c.folder));
        for (const std::string& reason : {why.Result, why.Settings}) {
            EXPECT_NE(reason.find("user 4261 ("), std::string::npos) << reason;
            EXPECT_NE(reason.find("user 4262 ("), std::string::npos) << reason;
        }
        EXPECT_EQ(Snapshot(At("b/private")), before);  // bytes, mode and owner; no lock or temporary file

        fs::remove_all(At("a"));
        fs::remove_all(At("b"));
    }
}

// A folder that others may write and that is not sticky is trusted for no one, root included: anyone
// could swap what lies in it. In a sticky one only a name's owner may, so a user's file there is
// written as that user, and a new file as the process; a folder not made yet could be anyone's.
TEST_F(FsIdentityTest, AFolderOthersMayWriteIsTrustedOnlyWhenSticky) {
    struct Case {
        const char* name;
        uid_t owner;                 // of the open folder
        mode_t mode;                 // of the open folder
        const char* folder;          // where the run writes, in or below the open folder
        bool made;                   // the run's folder is there (made as A's when below the open one)
        std::optional<uid_t> files;  // whose files are there already
        const char* refusal;         // what the reason says; null: both are written
        uid_t writer;                // who the written files belong to
    };
    const Case cases[] = {
        {"root's, open to all", 0, 0777, "open", true, 0, "others may write ", 0},
        {"root's, open to its group", 0, 0770, "open", true, 0, "others may write ", 0},
        {"a user's, open to all", kA, 0777, "open", true, kA, "others may write ", 0},
        {"root's, open to all, above a user's folder", 0, 0777, "open/mine", true, kA, "others may write ", 0},
        {"sticky, open to all, a user's files in it", 0, 01777, "open", true, kA, nullptr, kA},
        {"sticky, open to all, names not made yet", 0, 01777, "open", true, std::nullopt, nullptr, 0},
        {"sticky, open to all, a folder not made yet", 0, 01777, "open/new", false, std::nullopt,
         "anyone may make ", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlantFolder(At("open"), c.owner, c.owner, c.mode);
        if (c.made && c.folder != std::string("open")) PlantFolder(At(c.folder), kA, kA, 0755);
        if (c.files) PlantBoth(At(c.folder), *c.files);
        const fs::path watched = c.made ? At(c.folder) : At("open");
        const auto before = Snapshot(watched);

        const Written why = WriteBoth(At(c.folder));
        if (c.refusal) {
            for (const std::string& reason : {why.Result, why.Settings}) {
                EXPECT_NE(reason.find(c.refusal), std::string::npos) << reason;
                EXPECT_NE(reason.find(At("open").string()), std::string::npos) << reason;
            }
            EXPECT_EQ(Snapshot(watched), before);
        } else {
            EXPECT_EQ(why.Result, "");
            EXPECT_EQ(why.Settings, "");
            // Written as their owner, who keeps them; new ones are the writer's.
            const FileState result = StateOf(At(c.folder) / kResult), settings = StateOf(At(c.folder) / kRegistry);
            EXPECT_EQ(result.Uid, c.writer);
            EXPECT_EQ(result.Bytes, "a result\r\n");
            if (c.files) {
                EXPECT_EQ(result.Mode, S_IFREG | 0600);
            }
            EXPECT_EQ(settings.Uid, c.writer);
            EXPECT_NE(settings.Bytes.find("\tNew\t"), std::string::npos);
            EXPECT_EQ(test::OwnerOf(At(c.folder) / "registry.lock").first, c.writer);
        }
        fs::remove_all(At("open"));
    }
}

// A replaced file lends its mode only when it is the writer's own. In a sticky folder anyone may
// put a file at a name after the writer was chosen (root, for a name not there yet): another
// user's file open to all must not leave root's result open to that user.
TEST_F(FsIdentityTest, OnlyTheWritersOwnFileLendsItsModeToItsReplacement) {
    struct Case {
        const char* name;
        uid_t owner;      // of the file at the name
        mode_t mode;      // of the file at the name
        bool slipped;     // put there after the writer was chosen; else there from the start
        uid_t writer;     // who the replacement belongs to
        mode_t expected;  // the replacement's mode
    };
    const Case cases[] = {
        {"another user's file open to all, slipped in", kA, 0777, true, 0, 0644},
        {"another user's file, slipped in", kA, 0600, true, 0, 0644},
        {"root's own file, slipped in", 0, 0640, true, 0, 0640},
        {"a user's own file, there from the start", kA, 0604, false, kA, 0604},
    };
    // A folder the scratch users may reach, whatever the tests' temporary folder is.
    test::TempFolder reachable("/tmp");
    ASSERT_FALSE(reachable.Path().empty());
    ASSERT_EQ(::chmod(reachable.Path().c_str(), 0755), 0);
    const fs::path open = reachable.Path() / "open";
    const mode_t umask = ::umask(022);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlantFolder(open, 0, 0, 01777);
        const auto plant = [&] { PlantFile(open / kResult, "the old result\r\n", c.owner, c.owner, c.mode); };
        if (c.slipped) SetWriterChosenHook(plant);
        else plant();

        const std::string why = ReplaceFileWith(open / kResult, "a result\r\n");
        SetWriterChosenHook({});
        EXPECT_EQ(why, "");
        EXPECT_EQ(StateOf(open / kResult), (FileState{S_IFREG | c.expected, c.writer, c.writer, "a result\r\n"}));
        fs::remove_all(open);
    }
    ::umask(umask);
}

// A link at the settings file's name is followed only when it is root's or the writer's own: one
// that another user put there (in a folder anyone may write, after the writer was chosen) would
// lead the write into any file the writer may change. Here the writer is the user a run is for, as
// for a settings file the caller names.
TEST_F(FsIdentityTest, OnlyRootsOrTheWritersOwnLinkAtTheSettingsNameIsFollowed) {
    struct Case {
        const char* name;
        uid_t linkOwner;
        bool followed;
    };
    const Case cases[] = {
        {"another user's link", kB, false},
        {"the writer's own link", kA, true},
        {"root's link", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlantFolder(At("open"), 0, 0, 01777);
        PlantFolder(At("a"), kA, kA, 0700);
        PlantLink(At("a/planted"), At("open/registry"), c.linkOwner, c.linkOwner);

        SettingsStore store(At("open/registry"), Credentials{kA, kA, {kA}});
        const bool written = store.SetValue("SOFTWARE\\Velkor", {"New", SettingsType::Dword, {1, 0, 0, 0}});
        EXPECT_EQ(written, c.followed) << store.Failure();
        if (c.followed) {
            EXPECT_EQ(StateOf(At("a/planted")).Uid, kA);
        } else {
            EXPECT_NE(store.Failure().find("a link of user 4262"), std::string::npos) << store.Failure();
            EXPECT_FALSE(fs::exists(At("a/planted")));
            EXPECT_EQ(Snapshot(At("a")).size(), 0u);
        }
        fs::remove_all(At("open"));
        fs::remove_all(At("a"));
    }
}

using CapabilitySets = __user_cap_data_struct[_LINUX_CAPABILITY_U32S_3];

bool Capabilities(CapabilitySets& sets, bool set) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};  // 0: this thread
    return ::syscall(set ? SYS_capset : SYS_capget, &header, sets) == 0;
}

// A thread acting as another user holds no capability, so the kernel judges it as that user's own
// process (with CAP_SYS_PTRACE, say, it would follow another process's /proc/<pid>/cwd past
// folders the user may not enter). Afterwards it is exactly what it was: its users, groups and
// capabilities, also when a file capability it may use was not in effect before (the kernel
// raises those when root becomes the file-system user again).
TEST_F(FsIdentityTest, AnotherUsersIdentityHoldsNoCapabilityAndLeavesTheThreadAsItWas) {
    const struct {
        const char* name;
        int idle;  // a permitted capability not in effect before; -1: none
    } cases[] = {
        {"every capability in effect", -1},
        {"CAP_DAC_OVERRIDE permitted, not in effect", CAP_DAC_OVERRIDE},
        {"CAP_SYS_PTRACE permitted, not in effect", CAP_SYS_PTRACE},
    };
    CapabilitySets all{};
    ASSERT_TRUE(Capabilities(all, false));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CapabilitySets sets{};
        std::copy(std::begin(all), std::end(all), std::begin(sets));
        if (c.idle >= 0) sets[CAP_TO_INDEX(c.idle)].effective &= ~CAP_TO_MASK(c.idle);
        ASSERT_TRUE(Capabilities(sets, true));
        const std::string before = test::CredentialsOfThisThread();
        std::string inside;
        uid_t insideUid = 0;
        bool taken = false;
        {
            const ScopedFsIdentity as(Credentials{kA, kA, {kA}});
            taken = as.Taken();
            inside = test::EffectiveCapabilitiesIn("/proc/thread-self/status");
            insideUid = CurrentFsUid();
        }
        const std::string after = test::CredentialsOfThisThread();
        ASSERT_TRUE(Capabilities(all, true));
        EXPECT_TRUE(taken);
        EXPECT_EQ(insideUid, kA);
        EXPECT_EQ(inside, test::kNoCapability);
        EXPECT_EQ(after, before);
    }
}

}  // namespace
}  // namespace velkor
