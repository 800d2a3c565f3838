#include "platform/TempDir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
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

bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

class TempDirTest : public ::testing::Test {
protected:
    // The bases lie in /tmp, whose path no one else can change: the folders above the tests'
    // own temporary folder may belong to anyone on another machine.
    std::string Usual() const { return base_.Path().string() + "/velkor-" + std::to_string(::geteuid()); }
    static void ExpectPrivate(const std::string& dir) {
        struct stat st {};
        ASSERT_EQ(::lstat(dir.c_str(), &st), 0) << dir;
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        EXPECT_EQ(st.st_uid, ::geteuid());
    }

    test::TempFolder base_{"/tmp"};
    test::ScopedEnv runtime_{"XDG_RUNTIME_DIR", nullptr};
    test::ScopedEnv tmp_{"TMPDIR", base_.Path().c_str()};
};

TEST_F(TempDirTest, UsualFolderIsMadePrivateAndHeld) {
    const auto dir = MakePrivateTempFolder();
    ASSERT_TRUE(dir);
    EXPECT_EQ(dir->Path(), Usual());
    ExpectPrivate(dir->Path());
    EXPECT_TRUE(dir->IsAtPath());
    EXPECT_EQ(MakePrivateTempFolder()->Path(), Usual());  // the next run takes it again
}

TEST_F(TempDirTest, RuntimeFolderComesFirst) {
    test::TempFolder runtime("/tmp");
    test::ScopedEnv env("XDG_RUNTIME_DIR", runtime.Path().c_str());
    const auto dir = MakePrivateTempFolder();
    ASSERT_TRUE(dir);
    EXPECT_TRUE(StartsWith(dir->Path(), runtime.Path().string() + "/velkor-")) << dir->Path();
}

TEST_F(TempDirTest, LinkInItsPlaceIsRefused) {
    test::TempFolder elsewhere("/tmp");
    ASSERT_EQ(::symlink(elsewhere.Path().c_str(), Usual().c_str()), 0);
    const auto dir = MakePrivateTempFolder();
    ASSERT_TRUE(dir);
    EXPECT_TRUE(StartsWith(dir->Path(), Usual() + "-")) << dir->Path();
    ExpectPrivate(dir->Path());
    EXPECT_TRUE(fs::is_empty(elsewhere.Path()));
}

TEST_F(TempDirTest, OwnFolderOpenToOthersIsClosed) {
    ASSERT_EQ(::mkdir(Usual().c_str(), 0700), 0);
    ::chmod(Usual().c_str(), 0777);
    const auto dir = MakePrivateTempFolder();
    ASSERT_TRUE(dir);
    EXPECT_EQ(dir->Path(), Usual());
    ExpectPrivate(dir->Path());
}

// Where the folder goes for a TMPDIR of each kind: in it under the usual name, in it as a fresh
// mkdtemp folder, or not in it at all (then in /tmp, the last choice).
TEST_F(TempDirTest, OnlyAPlaceNoOneElseCanChangeTakesTheFolder) {
    enum class Where { Usual, Fresh, Elsewhere };
    struct Case {
        const char* name;
        mode_t mode;     // of the folder named by TMPDIR
        mode_t parent;   // of the folder above it
        bool throughLink;  // TMPDIR names a link to the folder
        Where where;
    };
    const Case cases[] = {
        {"private", 0700, 0700, false, Where::Usual},
        {"open to read", 0755, 0755, false, Where::Usual},
        {"sticky and open to all", 01777, 0700, false, Where::Fresh},
        {"open to all, not sticky", 0777, 0700, false, Where::Elsewhere},
        {"open to its group, not sticky", 0770, 0700, false, Where::Elsewhere},
        {"private, in a folder open to all", 0700, 0777, false, Where::Elsewhere},
        {"private, in a sticky folder open to all", 0700, 01777, false, Where::Usual},
        {"private, reached through a link", 0700, 0700, true, Where::Usual},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempFolder top("/tmp");
        const fs::path base = top.Path() / "base";
        ASSERT_EQ(::mkdir(base.c_str(), 0700), 0);
        ASSERT_EQ(::chmod(base.c_str(), c.mode), 0);
        ASSERT_EQ(::chmod(top.Path().c_str(), c.parent), 0);
        const fs::path named = c.throughLink ? top.Path() / "link" : base;
        if (c.throughLink) fs::create_directory_symlink(base, named);
        test::ScopedEnv tmp("TMPDIR", named.c_str());

        const auto dir = MakePrivateTempFolder();
        ASSERT_TRUE(dir);
        ExpectPrivate(dir->Path());
        const std::string usual = base.string() + "/velkor-" + std::to_string(::geteuid());
        switch (c.where) {
            case Where::Usual: EXPECT_EQ(dir->Path(), usual); break;
            case Where::Fresh: EXPECT_TRUE(StartsWith(dir->Path(), usual + "-")) << dir->Path(); break;
            case Where::Elsewhere:
                EXPECT_TRUE(fs::is_empty(base));
                EXPECT_TRUE(StartsWith(dir->Path(), "/tmp/velkor-" + std::to_string(::geteuid()) + "-"))
                    << dir->Path();
                fs::remove_all(dir->Path());
                break;
        }
    }
}

// A fresh folder is found by no later run: it goes with its last holder, unless a file is left
// in it (a download handed to the desktop). The usual folder is kept for the next run.
TEST_F(TempDirTest, AFreshFolderLeftEmptyGoesWithItsLastHolder) {
    const struct {
        const char* name;
        mode_t base;  // of the folder named by TMPDIR
        bool leaveAFile;
        bool kept;
    } cases[] = {
        {"fresh, empty", 01777, false, false},
        {"fresh, holding a file", 01777, true, true},
        {"usual, empty", 0700, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path base = base_.Path() / c.name;
        ASSERT_EQ(::mkdir(base.c_str(), 0700), 0);
        ASSERT_EQ(::chmod(base.c_str(), c.base), 0);
        test::ScopedEnv tmp("TMPDIR", base.c_str());
        std::shared_ptr<const HeldFolder> dir = MakePrivateTempFolder();
        ASSERT_TRUE(dir);
        const std::string path = dir->Path();
        if (c.leaveAFile) ::close(dir->CreateFile("VL2Setup.exe"));
        std::shared_ptr<const HeldFolder> another = dir;
        dir.reset();
        EXPECT_TRUE(fs::is_directory(path)) << "a holder is left";
        another.reset();
        EXPECT_EQ(fs::exists(path), c.kept);
    }
}

TEST_F(TempDirTest, AFolderOfAnotherUserIsNoPlaceForIt) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give a folder to another user";
    const fs::path base = base_.Path() / "theirs";
    ASSERT_EQ(::mkdir(base.c_str(), 0700), 0);
    ASSERT_EQ(::chown(base.c_str(), 4221, 4221), 0);
    test::ScopedEnv tmp("TMPDIR", base.c_str());
    const auto dir = MakePrivateTempFolder();
    ASSERT_TRUE(dir);
    EXPECT_TRUE(fs::is_empty(base));
    EXPECT_TRUE(StartsWith(dir->Path(), "/tmp/velkor-0-")) << dir->Path();
    fs::remove_all(dir->Path());
}

// The process's folder is made again once it has gone: removed (by a tmp cleaner) or moved. A
// holder of the old one keeps it; every later use gets a folder its path leads to.
TEST_F(TempDirTest, TheProcesssFolderIsMadeAgainOnceItHasGone) {
    const auto held = PrivateTempFolder();
    ASSERT_TRUE(held);
    EXPECT_EQ(PrivateTempFolder(), held);  // held while it is there
    const std::function<void(const std::string&)> goes[] = {
        [](const std::string& path) { fs::remove_all(path); },
        [this](const std::string& path) { fs::rename(path, base_.Path() / "moved"); },
    };
    for (const auto& go : goes) {
        const auto before = PrivateTempFolder();
        ASSERT_TRUE(before);
        go(before->Path());
        const auto after = PrivateTempFolder();
        ASSERT_TRUE(after);
        EXPECT_NE(after, before);
        EXPECT_TRUE(after->IsAtPath());
        ExpectPrivate(after->Path());
        const int fd = after->CreateFile("note");
        EXPECT_GE(fd, 0);
        ::close(fd);
        EXPECT_TRUE(after->HasFile("note"));
        EXPECT_EQ(PrivateTempFolder(), after);
    }
}

// The folder swapped for a link after it was made: what is made, read, renamed and removed stays
// in the folder itself, and the files in the link's folder are left as they were.
TEST_F(TempDirTest, FilesGoThroughTheDescriptorNeverThroughALinkInThePathsPlace) {
    const auto dir = MakePrivateTempFolder();
    ASSERT_TRUE(dir);
    test::TempFolder elsewhere("/tmp");
    std::ofstream(elsewhere.Path() / "note", std::ios::binary) << "someone else's";
    const fs::path moved = base_.Path() / "moved";
    fs::rename(dir->Path(), moved);
    fs::create_directory_symlink(elsewhere.Path(), dir->Path());
    EXPECT_FALSE(dir->IsAtPath());

    ASSERT_TRUE(dir->Remove("note"));  // nothing of that name in the folder itself
    const int out = dir->CreateFile("part");
    ASSERT_GE(out, 0);
    ASSERT_EQ(::write(out, "new", 3), 3);
    ::close(out);
    ASSERT_TRUE(dir->Rename("part", "note"));
    EXPECT_TRUE(dir->HasFile("note"));
    const int in = dir->OpenFile("note");
    ASSERT_GE(in, 0);
    char text[8] = {};
    EXPECT_EQ(::read(in, text, sizeof text), 3);
    ::close(in);
    EXPECT_EQ(std::string(text), "new");

    EXPECT_EQ(ReadFile(moved / "note"), "new");
    EXPECT_EQ(ReadFile(elsewhere.Path() / "note"), "someone else's");
    EXPECT_EQ(std::distance(fs::directory_iterator(elsewhere.Path()), fs::directory_iterator()), 1);
}

// A link in a file's place is neither followed nor replaced; the names are plain names.
TEST_F(TempDirTest, ALinkInAFilesPlaceIsNeverFollowed) {
    const auto dir = MakePrivateTempFolder();
    ASSERT_TRUE(dir);
    test::TempFolder elsewhere("/tmp");
    const fs::path target = elsewhere.Path() / "target";
    std::ofstream(target, std::ios::binary) << "kept";
    fs::create_symlink(target, fs::path(dir->Path()) / "link");

    EXPECT_LT(dir->OpenFile("link"), 0);
    EXPECT_FALSE(dir->HasFile("link"));
    EXPECT_LT(dir->CreateFile("link"), 0);
    EXPECT_TRUE(dir->Remove("link"));
    EXPECT_EQ(ReadFile(target), "kept");
    EXPECT_FALSE(fs::exists(fs::symlink_status(fs::path(dir->Path()) / "link")));
    for (const char* name : {"", ".", "..", "../x", "a/b"}) {
        SCOPED_TRACE(name);
        EXPECT_LT(dir->CreateFile(name), 0);
        EXPECT_FALSE(dir->Remove(name));
    }
}

}  // namespace
}  // namespace velkor
