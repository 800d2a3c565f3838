#include "platform/TempDir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/ScopedRegistry.h"

namespace velkor {
namespace {

class TempDirTest : public ::testing::Test {
protected:
    std::string Usual() const { return base_.Path().string() + "/velkor-" + std::to_string(::geteuid()); }
    static void ExpectPrivate(const std::string& dir) {
        struct stat st {};
        ASSERT_EQ(::lstat(dir.c_str(), &st), 0) << dir;
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        EXPECT_EQ(st.st_uid, ::geteuid());
    }

    test::TempFolder base_;
    test::ScopedEnv runtime_{"XDG_RUNTIME_DIR", nullptr};
    test::ScopedEnv tmp_{"TMPDIR", base_.Path().c_str()};
};

TEST_F(TempDirTest, UsualFolderIsMadePrivate) {
    const auto dir = PrivateTempDir();
    ASSERT_TRUE(dir);
    EXPECT_EQ(*dir, Usual());
    ExpectPrivate(*dir);
}

TEST_F(TempDirTest, RuntimeFolderComesFirst) {
    test::TempFolder runtime;
    test::ScopedEnv env("XDG_RUNTIME_DIR", runtime.Path().c_str());
    const auto dir = PrivateTempDir();
    ASSERT_TRUE(dir);
    EXPECT_EQ(dir->rfind(runtime.Path().string() + "/velkor-", 0), 0u) << *dir;
}

TEST_F(TempDirTest, LinkInItsPlaceIsRefused) {
    test::TempFolder elsewhere;
    ::chmod(elsewhere.Path().c_str(), 0700);
    ASSERT_EQ(::symlink(elsewhere.Path().c_str(), Usual().c_str()), 0);
    const auto dir = PrivateTempDir();
    ASSERT_TRUE(dir);
    EXPECT_NE(*dir, Usual());
    EXPECT_EQ(dir->rfind(Usual() + "-", 0), 0u) << *dir;
    ExpectPrivate(*dir);
    EXPECT_EQ(PrivateTempDir(), dir);  // made once, then reused
}

TEST_F(TempDirTest, OwnFolderOpenToOthersIsClosed) {
    ASSERT_EQ(::mkdir(Usual().c_str(), 0700), 0);
    ::chmod(Usual().c_str(), 0777);
    const auto dir = PrivateTempDir();
    ASSERT_TRUE(dir);
    EXPECT_EQ(*dir, Usual());
    ExpectPrivate(*dir);
}

}  // namespace
}  // namespace velkor
