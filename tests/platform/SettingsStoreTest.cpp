#include "platform/SettingsStore.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/ScopedRegistry.h"

namespace velkor {
namespace {

constexpr char kKey[] = "SOFTWARE\\Velkor";

SettingsValue Dword(const std::string& name, uint8_t low) {
    return {name, SettingsType::Dword, {low, 0, 0, 0}};
}

std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Writes count values named prefix0, prefix1, ...; true when every write succeeded.
bool WriteMany(const std::string& prefix, int count) {
    bool ok = true;
    for (int i = 0; i < count; ++i)
        ok &= SettingsStore::ForCurrentUser().SetValue(kKey, Dword(prefix + std::to_string(i), i));
    return ok;
}

void ExpectAllPresent(const std::vector<std::string>& prefixes, int count) {
    const auto data = SettingsStore::ForCurrentUser().Load();
    ASSERT_TRUE(data);
    for (const auto& prefix : prefixes)
        for (int i = 0; i < count; ++i) {
            const SettingsValue* v = data->Find(kKey, prefix + std::to_string(i));
            ASSERT_NE(v, nullptr) << prefix << i;
            EXPECT_EQ(v->Data[0], i);
        }
}

TEST(SettingsStore, FileComesFromTheEnvironment) {
    {
        test::ScopedEnv reg("VELKOR_REGISTRY", "/somewhere/reg");
        EXPECT_EQ(SettingsStore::ForCurrentUser().File(), "/somewhere/reg");
    }
    test::ScopedEnv reg("VELKOR_REGISTRY", nullptr);
    test::ScopedEnv home("HOME", "/home/someone");
    {
        test::ScopedEnv xdg("XDG_CONFIG_HOME", "/cfg");
        EXPECT_EQ(SettingsStore::ForCurrentUser().File(), "/cfg/velkor/registry");
    }
    for (const char* xdg : {static_cast<const char*>(nullptr), "", "relative"}) {
        test::ScopedEnv unset("XDG_CONFIG_HOME", xdg);
        EXPECT_EQ(SettingsStore::ForCurrentUser().File(), "/home/someone/.config/velkor/registry");
    }
}

TEST(SettingsStore, WriteMakesAPrivateFolderAndLeavesNoTemporaryFile) {
    test::ScopedRegistry registry;
    SettingsStore store = SettingsStore::ForCurrentUser();
    ASSERT_TRUE(store.SetValue(kKey, Dword("A", 1)));
    ASSERT_TRUE(store.SetValue(kKey, Dword("B", 2)));
    ASSERT_TRUE(store.SetValue(kKey, Dword("a", 3)));

    const auto folder = registry.File().parent_path();
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(registry.File().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0077, 0u);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"registry", "registry.lock"}));

    const auto data = store.Load();
    ASSERT_TRUE(data);
    EXPECT_EQ(data->Find(kKey, "A")->Data[0], 3);
    EXPECT_EQ(data->Find(kKey, "B")->Data[0], 2);
}

TEST(SettingsStore, FileOfAnotherVersionIsNeitherReadNorReplaced) {
    test::ScopedRegistry registry;
    std::filesystem::create_directories(registry.File().parent_path());
    const std::string newer = "VelkorRegistry\t2\nsomething new\n";
    std::ofstream(registry.File(), std::ios::binary) << newer;
    SettingsStore store = SettingsStore::ForCurrentUser();
    EXPECT_FALSE(store.Load());
    EXPECT_FALSE(store.SetValue(kKey, Dword("A", 1)));
    EXPECT_EQ(ReadFile(registry.File()), newer);
}

TEST(SettingsStore, DamagedLineIsDroppedOnWriteAndTheRestKept) {
    test::ScopedRegistry registry;
    std::filesystem::create_directories(registry.File().parent_path());
    std::ofstream(registry.File(), std::ios::binary)
        << "VelkorRegistry\t1\nV\tSOFTWARE\\Velkor\tA\tsz\tx\ngarbage\n";
    ASSERT_TRUE(SettingsStore::ForCurrentUser().SetValue(kKey, Dword("B", 2)));
    const std::string text = ReadFile(registry.File());
    EXPECT_EQ(text.find("garbage"), std::string::npos);
    const auto data = SettingsStore::ForCurrentUser().Load();
    EXPECT_NE(data->Find(kKey, "A"), nullptr);
    EXPECT_NE(data->Find(kKey, "B"), nullptr);
}

TEST(SettingsStore, FifoInPlaceOfTheFileIsRefusedWithoutWaiting) {
    test::ScopedRegistry registry;
    std::filesystem::create_directories(registry.File().parent_path());
    ASSERT_EQ(::mkfifo(registry.File().c_str(), 0600), 0);
    auto load = std::async(std::launch::async, [] { return SettingsStore::ForCurrentUser().Load(); });
    if (load.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        // Blocked on open: a writer lets it go, so that the test fails instead of hanging.
        std::ofstream(registry.File()) << "";
        FAIL() << "reading the settings waited for a writer";
    }
    EXPECT_FALSE(load.get());
    EXPECT_FALSE(SettingsStore::ForCurrentUser().SetValue(kKey, Dword("A", 1)));
}

// Two instances of the program write different values at the same time: none is lost.
TEST(SettingsStore, ConcurrentProcessesLoseNoValue) {
    test::ScopedRegistry registry;
    constexpr int kCount = 40;
    const std::vector<std::string> prefixes = {"first", "second", "third"};
    std::vector<pid_t> children;
    for (const auto& prefix : prefixes) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) ::_exit(WriteMany(prefix, kCount) ? 0 : 1);
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    ExpectAllPresent(prefixes, kCount);
}

TEST(SettingsStore, ConcurrentThreadsLoseNoValue) {
    test::ScopedRegistry registry;
    constexpr int kCount = 30;
    const std::vector<std::string> prefixes = {"a", "b", "c", "d"};
    std::vector<std::thread> threads;
    std::atomic<bool> ok{true};
    for (const auto& prefix : prefixes)
        threads.emplace_back([&, prefix] { ok = WriteMany(prefix, kCount) && ok; });
    for (auto& t : threads) t.join();
    EXPECT_TRUE(ok);
    ExpectAllPresent(prefixes, kCount);
}

}  // namespace
}  // namespace velkor
