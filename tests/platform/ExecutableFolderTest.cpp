/*
 * Checks that ExecutableFolder is the folder of /proc/self/exe's target, ending in a slash.
 */
#include "platform/ExecutableFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace velkor {
namespace {

TEST(ExecutableFolder, IsTheFolderOfTheRunningProgramWithItsSlash) {
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe");
    EXPECT_EQ(ExecutableFolder(), exe.parent_path().string() + "/");
}

}  // namespace
}  // namespace velkor
