#include "platform/SettingsStore.h"
#include "platform/SettingsBatch.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/ScopedRegistry.h"
#include "support/ScratchUsers.h"

namespace velkor {
namespace {

using test::OwnerOf;
using test::PlantFile;
using test::RunAs;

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

// Files in the settings file's place: what a read gives and whether a write may replace them.
TEST(SettingsStore, FilesThatAreNotOursOrNotToBeReplaced) {
    const std::string ours = "VelkorRegistry\t1\nV\tSOFTWARE\\Velkor\tOld\tdword\t%07%00%00%00\n";
    std::string random(512, '\0');
    for (size_t i = 0; i < random.size(); ++i) random[i] = static_cast<char>((i * 7919 + 13) % 251);
    struct Case {
        const char* name;
        std::string text;
        mode_t mode;
        bool readable, writable;
    } cases[] = {
        {"random bytes", random, 0600, false, false},
        {"another program's text", "[Settings]\nOld=7\n", 0600, false, false},
        {"another version", "VelkorRegistry\t2\nsomething new\n", 0600, false, false},
        {"made read-only by the user", ours, 0444, true, false},
        {"empty", "", 0600, true, true},
        {"ours", ours, 0640, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScopedRegistry registry;
        std::filesystem::create_directories(registry.File().parent_path());
        std::ofstream(registry.File(), std::ios::binary) << c.text;
        ASSERT_EQ(::chmod(registry.File().c_str(), c.mode), 0);
        SettingsStore store = SettingsStore::ForCurrentUser();
        EXPECT_EQ(store.Load().has_value(), c.readable);
        EXPECT_EQ(store.SetValue(kKey, Dword("A", 1)), c.writable);
        EXPECT_EQ(store.Failure().empty(), c.writable);
        struct stat st {};
        ASSERT_EQ(::stat(registry.File().c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.mode);  // a replaced file keeps the user's mode
        if (!c.writable) {
            EXPECT_EQ(ReadFile(registry.File()), c.text);
            continue;
        }
        const auto data = store.Load();
        ASSERT_TRUE(data);
        EXPECT_NE(data->Find(kKey, "A"), nullptr);
        EXPECT_EQ(data->Find(kKey, "Old") != nullptr, c.text == ours);
    }
}

// A settings file that is a link (to a dotfiles folder, say) stays a link: the write replaces
// its target, in the target's folder.
TEST(SettingsStore, ALinkedFileIsWrittenThroughToItsTarget) {
    test::ScopedRegistry registry;
    const std::filesystem::path elsewhere = registry.Folder() / "dotfiles" / "velkor-registry";
    std::filesystem::create_directories(elsewhere.parent_path());
    std::filesystem::create_directories(registry.File().parent_path());
    std::ofstream(elsewhere, std::ios::binary) << "VelkorRegistry\t1\n";
    std::filesystem::create_symlink("../dotfiles/velkor-registry", registry.File());

    ASSERT_TRUE(SettingsStore::ForCurrentUser().SetValue(kKey, Dword("A", 1)));
    EXPECT_TRUE(std::filesystem::is_symlink(registry.File()));
    EXPECT_NE(ReadFile(elsewhere).find("\tA\t"), std::string::npos);
    EXPECT_NE(SettingsStore::ForCurrentUser().Load()->Find(kKey, "A"), nullptr);
    for (const auto& entry : std::filesystem::directory_iterator(registry.File().parent_path()))
        EXPECT_EQ(entry.path(), registry.File());  // no temporary file or lock beside the link
}

// Every entry of a folder: its kind and, for a regular file, its bytes and mode.
std::map<std::string, std::string> Snapshot(const std::filesystem::path& folder) {
    std::map<std::string, std::string> entries;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        struct stat st {};
        EXPECT_EQ(::lstat(entry.path().c_str(), &st), 0);
        std::string what = std::to_string(st.st_mode);
        if (S_ISREG(st.st_mode)) what += ":" + ReadFile(entry.path());
        entries[entry.path().filename().string()] = what;
    }
    return entries;
}

// A write refused through a link (the target is not ours, read-only or not a regular file)
// touches nothing in the target's folder: no lock file, and no file of another program that
// merely looks like a temporary file of ours is removed.
TEST(SettingsStore, ARefusedWriteThroughALinkLeavesTheTargetsFolderAlone) {
    const std::string ours = "VelkorRegistry\t1\nV\tSOFTWARE\\Velkor\tOld\tdword\t%07%00%00%00\n";
    enum class Target { Foreign, ReadOnly, Fifo };
    for (const Target kind : {Target::Foreign, Target::ReadOnly, Target::Fifo}) {
        SCOPED_TRACE(static_cast<int>(kind));
        test::ScopedRegistry registry;
        const std::filesystem::path folder = registry.Folder() / "elsewhere";
        const std::filesystem::path target = folder / "target";
        std::filesystem::create_directories(folder);
        std::filesystem::create_directories(registry.File().parent_path());
        if (kind == Target::Fifo) {
            ASSERT_EQ(::mkfifo(target.c_str(), 0600), 0);
        } else {
            std::ofstream(target, std::ios::binary) << (kind == Target::Foreign ? "[Other]\nx=1\n" : ours);
            ASSERT_EQ(::chmod(target.c_str(), kind == Target::ReadOnly ? 0444 : 0600), 0);
        }
        // Files of others whose names look like temporary files beside the target.
        for (const char* name : {".target.Ab12Cd", ".target.velkor-Ab12Cd", "target.lock.other"})
            std::ofstream(folder / name, std::ios::binary) << "not ours";
        std::filesystem::create_symlink(target, registry.File());
        const auto before = Snapshot(folder);

        SettingsStore store = SettingsStore::ForCurrentUser();
        EXPECT_FALSE(store.SetValue(kKey, Dword("A", 1)));
        EXPECT_FALSE(store.Failure().empty());
        EXPECT_EQ(Snapshot(folder), before);
        EXPECT_TRUE(std::filesystem::is_symlink(registry.File()));

        // Once the target may be written, the write goes through; it clears what a killed writer
        // of ours would have left, and nothing else.
        std::filesystem::remove(target);
        std::ofstream(target, std::ios::binary) << ours;
        EXPECT_TRUE(store.SetValue(kKey, Dword("A", 1))) << store.Failure();
        auto after = Snapshot(folder);
        for (const char* name : {".target.Ab12Cd", "target.lock.other"}) EXPECT_EQ(after[name], before.at(name)) << name;
        EXPECT_EQ(after.count(".target.velkor-Ab12Cd"), 0u);
        EXPECT_EQ(after.count("target.lock"), 1u);
        EXPECT_EQ(after.size(), before.size());
    }
}

const std::string kOurs = "VelkorRegistry\t1\nV\tSOFTWARE\\Velkor\tOld\tdword\t%07%00%00%00\n";

// A process without privilege writes as itself: its own file is written whatever its group (a
// group it may not give becomes its own), and another user's file that it may write is not
// taken from that user.
TEST(SettingsStore, AnUnprivilegedWriterWritesAsItself) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make files of other users and to become them";
    constexpr uid_t kUser = 4201, kOther = 4202;
    constexpr gid_t kUserGroup = 4201, kSharedGroup = 4203, kForeignGroup = 4204;
    struct Case {
        const char* name;
        uid_t fileOwner;
        gid_t fileGroup;
        std::vector<gid_t> userGroups;  // the primary one first
        bool written;
        gid_t groupAfter;
    } cases[] = {
        {"the user's own group", kUser, kUserGroup, {kUserGroup}, true, kUserGroup},
        {"a group the user is in besides", kUser, kSharedGroup, {kUserGroup, kSharedGroup}, true, kSharedGroup},
        {"a group the user is not in", kUser, kForeignGroup, {kUserGroup}, true, kUserGroup},
        {"another user's file open to all", kOther, kOther, {kUserGroup}, false, kOther},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScratchFolder temp;
        const std::filesystem::path folder = temp.Path() / "shared", file = folder / "registry";
        std::filesystem::create_directories(folder);
        ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
        PlantFile(file, kOurs, c.fileOwner, c.fileGroup, 0666);
        const auto before = Snapshot(folder);

        const int exit = RunAs(kUser, c.userGroups, folder,
                               [] { return SettingsStore("registry").SetValue(kKey, Dword("User", 2)); });
        EXPECT_EQ(exit, c.written ? 0 : 1);
        EXPECT_EQ(OwnerOf(file), std::make_pair(c.fileOwner, c.groupAfter));
        const auto data = SettingsStore(file).Load();
        ASSERT_TRUE(data);
        EXPECT_NE(data->Find(kKey, "Old"), nullptr);
        EXPECT_EQ(data->Find(kKey, "User") != nullptr, c.written);
        if (!c.written) {
            EXPECT_EQ(Snapshot(folder), before);  // no lock file, no clean-up either
        }
    }
}

// A root run (sudo -E, or HOME or VELKOR_REGISTRY pointing into a user's folder) writes the
// user's settings as that user: nothing the user plants there (a link at the lock, a folder
// swapped for a link) makes root touch a file of its own, and what the write makes is the
// user's, who can go on writing it. Root's own settings, in root's folders, root writes.
TEST(SettingsStore, ARootWriteInAUsersFolderRunsAsThatUser) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root may write as another user";
    constexpr uid_t kUser = 4221;
    constexpr gid_t kUserGroup = 4221, kForeignGroup = 4224;
    const std::string secret = "root's own\n";
    struct Case {
        const char* name;
        bool usersHome;                  // else a home of root's
        bool usersFolders;               // .config/velkor made by the user
        std::optional<gid_t> fileGroup;  // the user's settings file there, of this group
        const char* lockLinkedTo;        // a name in a folder of root's
        bool swapFolder;                 // velkor swapped for a link to root's folder at the write
        bool written;
    } cases[] = {
        {"a first run in a home without settings", true, false, std::nullopt, nullptr, false, true},
        {"the user's file with a group they are not in", true, true, kForeignGroup, nullptr, false, true},
        {"a lock linked to a file of root's", true, true, std::nullopt, "secret", false, false},
        {"a lock linked to a missing file in a folder of root's", true, true, std::nullopt, "planted", false, false},
        // The write stays in the folder it checked (the user's, now under another name).
        {"the folder swapped for a link to a folder of root's", true, true, std::nullopt, nullptr, true, true},
        {"root's own settings in root's home", false, false, std::nullopt, nullptr, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScratchFolder temp;
        const std::filesystem::path home = temp.Path() / "home", config = home / ".config",
                                    velkor = config / "velkor", file = velkor / "registry",
                                    rootFolder = temp.Path() / "root-only";
        std::filesystem::create_directories(rootFolder);
        ASSERT_EQ(::chmod(rootFolder.c_str(), 0700), 0);
        PlantFile(rootFolder / "secret", secret, 0, 0, 0600);
        for (const auto& folder : {home, config, velkor}) {
            if (folder != home && !c.usersFolders) break;
            std::filesystem::create_directory(folder);
            if (c.usersHome) {
                ASSERT_EQ(::chown(folder.c_str(), kUser, kUserGroup), 0);
            }
        }
        if (c.fileGroup) PlantFile(file, kOurs, kUser, *c.fileGroup, 0600);
        if (c.lockLinkedTo) {
            std::filesystem::create_symlink(rootFolder / c.lockLinkedTo, velkor / "registry.lock");
            ASSERT_EQ(::lchown((velkor / "registry.lock").c_str(), kUser, kUserGroup), 0);
        }
        const auto rootBefore = Snapshot(rootFolder);

        SettingsStore root(file);
        if (c.swapFolder)
            root.SetCheckedHook([&] {
                std::filesystem::rename(velkor, config / "moved");
                std::filesystem::create_symlink(rootFolder, velkor);
            });
        EXPECT_EQ(root.SetValue(kKey, Dword("Root", 1)), c.written) << root.Failure();
        EXPECT_EQ(root.Failure().empty(), c.written);

        EXPECT_EQ(Snapshot(rootFolder), rootBefore);  // owner, mode and bytes, and nothing new
        EXPECT_EQ(OwnerOf(rootFolder / "secret"), std::make_pair(uid_t{0}, gid_t{0}));
        if (!c.written) continue;
        const std::filesystem::path written = c.swapFolder ? config / "moved" / "registry" : file;
        const auto data = SettingsStore(written).Load();
        ASSERT_TRUE(data);
        EXPECT_NE(data->Find(kKey, "Root"), nullptr);
        const uid_t owner = c.usersHome ? kUser : 0;
        for (const auto& made : {config, written.parent_path(), written, written.parent_path() / "registry.lock"})
            EXPECT_EQ(OwnerOf(made).first, owner) << made;
        if (!c.usersHome) continue;
        EXPECT_EQ(RunAs(kUser, {kUserGroup}, written.parent_path(),
                          [] { return SettingsStore("registry").SetValue(kKey, Dword("User", 2)); }),
                  0);
        EXPECT_NE(SettingsStore(written).Load()->Find(kKey, "User"), nullptr);
    }
}

// A write that is refused says so once per run on standard error, naming the file and why; a
// refused batch too, also one ended by its scope.
TEST(SettingsStore, ARefusedWriteIsToldOnceOnStandardError) {
    const auto refusedBatches = [] {
        {
            SettingsBatch batch(SettingsStore::ForCurrentUser());
            SettingsStore::ForCurrentUser().SetValue(kKey, Dword("A", 1));
        }
        SettingsBatch batch(SettingsStore::ForCurrentUser());
        SettingsStore::ForCurrentUser().SetValue(kKey, Dword("B", 2));
        return !batch.Commit() && !batch.Failure().empty();
    };
    const auto refusedWrites = [] {
        return !SettingsStore::ForCurrentUser().SetValue(kKey, Dword("A", 1)) &&
               !SettingsStore::ForCurrentUser().SetValue(kKey, Dword("B", 2));
    };
    const std::function<bool()> cases[] = {refusedWrites, refusedBatches};
    for (const auto& refused : cases) {
        test::ScopedRegistry registry;
        std::filesystem::create_directories(registry.File().parent_path());
        std::ofstream(registry.File(), std::ios::binary) << "[Other]\nx=1\n";
        int out[2];
        ASSERT_EQ(::pipe(out), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::dup2(out[1], STDERR_FILENO);
            ::close(out[0]);
            SettingsStore::StartNewRun();  // earlier tests in this process had failures of their own
            ::_exit(refused() ? 0 : 1);
        }
        ::close(out[1]);
        std::string text;
        char buffer[512];
        for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
        ::close(out[0]);
        int status = -1;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
        EXPECT_NE(text.find("not a settings file"), std::string::npos) << text;
        EXPECT_NE(text.find(registry.File().string()), std::string::npos) << text;
        EXPECT_EQ(ReadFile(registry.File()), "[Other]\nx=1\n");
    }
}

// A batch gathers what this thread sets in its file and writes it in one change when its scope
// ends, also by an exception; a value set on another thread, in another file or after the batch
// is written at once.
TEST(SettingsStore, ABatchWritesItsThreadsValuesInOneChangeWhenItsScopeEnds) {
    test::ScopedRegistry registry;
    ASSERT_TRUE(SettingsStore::ForCurrentUser().SetValue(kKey, Dword("Old", 7)));
    const std::filesystem::path other = registry.Folder() / "other";
    const auto stored = [](const std::filesystem::path& file, const char* name) {
        const auto data = SettingsStore(file).Load();
        const SettingsValue* value = data ? data->Find(kKey, name) : nullptr;
        return value ? value->Data[0] : -1;
    };
    int writes = 0;
    SettingsStore counted = SettingsStore::ForCurrentUser();
    counted.SetCheckedHook([&] { ++writes; });
    {
        SettingsBatch empty(counted);
    }
    EXPECT_EQ(writes, 0) << "a batch without values writes nothing";
    try {
        SettingsBatch batch(counted);
        EXPECT_TRUE(SettingsStore::ForCurrentUser().SetValue(kKey, Dword("A", 1)));
        {
            SettingsBatch inner(SettingsStore::ForCurrentUser());  // joins the open one
            EXPECT_TRUE(SettingsStore::ForCurrentUser().SetValue(kKey, Dword("B", 2)));
            EXPECT_TRUE(inner.Commit());
        }
        EXPECT_TRUE(SettingsStore::ForCurrentUser().SetValue(kKey, Dword("A", 3)));  // the later value holds
        std::thread([] { EXPECT_TRUE(SettingsStore::ForCurrentUser().SetValue(kKey, Dword("Thread", 4))); }).join();
        EXPECT_TRUE(SettingsStore(other).SetValue(kKey, Dword("Other", 5)));
        EXPECT_EQ(stored(registry.File(), "Thread"), 4);
        EXPECT_EQ(stored(other, "Other"), 5);
        EXPECT_EQ(stored(registry.File(), "A"), -1);
        EXPECT_EQ(stored(registry.File(), "B"), -1);
        throw std::runtime_error("leaves the scope");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(writes, 1);
    const std::pair<const char*, int> expected[] = {{"Old", 7}, {"A", 3}, {"B", 2}, {"Thread", 4}};
    for (const auto& [name, number] : expected)
        EXPECT_EQ(stored(registry.File(), name), number) << name;
    ASSERT_TRUE(SettingsStore::ForCurrentUser().SetValue(kKey, Dword("After", 6)));
    EXPECT_EQ(stored(registry.File(), "After"), 6);
    EXPECT_EQ(writes, 1);
}

// Another thread writes a name that a batch holds: the later of the two values stays, whichever
// the batch's end would otherwise put back. Names match as the file matches them.
TEST(SettingsStore, AValueAnotherThreadWritesDuringABatchKeepsTheLaterWrite) {
    const struct {
        const char* name;
        bool otherAfter;  // the other thread writes after the batch took its value
        bool otherBatch;  // through a batch of its own, ended at once
        const char* otherSpelling;
        int kept;
    } cases[] = {
        {"written after the batch took it", true, false, "Shared", 2},
        {"written after, spelled otherwise", true, false, "SHARED", 2},
        {"another batch's end after the batch took it", true, true, "Shared", 2},
        {"written before the batch took it", false, false, "Shared", 1},
        {"another batch's end before the batch took it", false, true, "shared", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScopedRegistry registry;
        const auto other = [&] {
            std::thread([&] {
                std::optional<SettingsBatch> batch;
                if (c.otherBatch) batch.emplace(SettingsStore::ForCurrentUser());
                EXPECT_TRUE(SettingsStore::ForCurrentUser().SetValue(kKey, Dword(c.otherSpelling, 2)));
            }).join();
        };
        {
            SettingsBatch batch(SettingsStore::ForCurrentUser());
            if (!c.otherAfter) other();
            ASSERT_TRUE(SettingsStore::ForCurrentUser().SetValue(kKey, Dword("Shared", 1)));
            ASSERT_TRUE(SettingsStore::ForCurrentUser().SetValue(kKey, Dword("Own", 3)));
            if (c.otherAfter) other();
            EXPECT_TRUE(batch.Commit());
        }
        const auto data = SettingsStore::ForCurrentUser().Load();
        ASSERT_TRUE(data);
        ASSERT_NE(data->Find(kKey, "Shared"), nullptr);
        EXPECT_EQ(data->Find(kKey, "Shared")->Data[0], c.kept);
        ASSERT_NE(data->Find(kKey, "Own"), nullptr) << "the batch's other values are written";
        EXPECT_EQ(data->Find(kKey, "Own")->Data[0], 3);
    }
}

// Writers killed at random moments (processes, SIGKILL), writing one value a change or a batch
// of values as one: no value a writer had acknowledged is lost, a batch is in the file whole or
// not at all, and the next write clears the temporary files the dead writers left.
TEST(SettingsStore, KilledWritersLoseNoAcknowledgedValueAndLeaveNoTemporaryFiles) {
    struct Writer {
        const char* kind;
        int values;  // in each change; more than one are written as a batch
    };
    constexpr Writer kWriters[] = {{"single", 1}, {"single", 1}, {"batched", 8}, {"batched", 33}};
    const auto valueName = [](int round, int w, int change, int v) {
        return "r" + std::to_string(round) + "w" + std::to_string(w) + "c" + std::to_string(change) + "v" +
               std::to_string(v);
    };
    test::ScopedRegistry registry;
    std::map<std::string, int> acknowledged;  // value name -> its number
    std::mt19937 random(20261212);
    constexpr int kRounds = 25;
    for (int round = 0; round < kRounds; ++round) {
        int acks[2];
        ASSERT_EQ(::pipe(acks), 0);
        std::vector<pid_t> writers;
        for (int w = 0; w < static_cast<int>(std::size(kWriters)); ++w) {
            const pid_t pid = ::fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                ::close(acks[0]);
                // Writes until killed; each value is acknowledged once the write of its change
                // returned.
                for (uint8_t change = 0;; ++change) {
                    std::string lines;
                    {
                        std::optional<SettingsBatch> batch;
                        if (kWriters[w].values > 1) batch.emplace(SettingsStore::ForCurrentUser());
                        for (int v = 0; v < kWriters[w].values; ++v) {
                            const std::string name = valueName(round, w, change, v);
                            if (!SettingsStore::ForCurrentUser().SetValue(kKey, Dword(name, change))) ::_exit(1);
                            lines += name + " " + std::to_string(change) + "\n";
                        }
                        if (batch && !batch->Commit()) ::_exit(1);
                    }
                    if (::write(acks[1], lines.data(), lines.size()) != static_cast<ssize_t>(lines.size())) ::_exit(1);
                }
            }
            writers.push_back(pid);
        }
        ::close(acks[1]);
        // Kill after a random number of acknowledged values: the writers are then somewhere in
        // their next change.
        FILE* in = ::fdopen(acks[0], "r");
        ASSERT_NE(in, nullptr);
        const int wanted = 1 + static_cast<int>(random() % 40);
        char name[64];
        int number = 0;
        for (int got = 0; got < wanted && std::fscanf(in, "%63s %d", name, &number) == 2; ++got)
            acknowledged[name] = number;
        for (pid_t pid : writers) ::kill(pid, SIGKILL);
        for (pid_t pid : writers) {
            int status = 0;
            ASSERT_EQ(::waitpid(pid, &status, 0), pid);
            EXPECT_TRUE(WIFSIGNALED(status)) << "a writer failed instead of being killed";
        }
        // What was acknowledged before the kill reached the pipe too.
        while (std::fscanf(in, "%63s %d", name, &number) == 2) acknowledged[name] = number;
        std::fclose(in);
    }

    ASSERT_TRUE(SettingsStore::ForCurrentUser().SetValue(kKey, Dword("after", 1)));
    for (const auto& entry : std::filesystem::directory_iterator(registry.File().parent_path())) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "registry" || name == "registry.lock") << name;
    }
    const auto data = SettingsStore::ForCurrentUser().Load();
    ASSERT_TRUE(data);
    ASSERT_FALSE(acknowledged.empty());
    for (const auto& [name, number] : acknowledged) {
        const SettingsValue* v = data->Find(kKey, name);
        ASSERT_NE(v, nullptr) << name;
        EXPECT_EQ(v->Data[0], number) << name;
    }
    for (int round = 0; round < kRounds; ++round)
        for (int w = 0; w < static_cast<int>(std::size(kWriters)); ++w)
            for (int change = 0; change < 256; ++change) {
                int present = 0;
                for (int v = 0; v < kWriters[w].values; ++v)
                    present += data->Find(kKey, valueName(round, w, change, v)) != nullptr;
                EXPECT_TRUE(present == 0 || present == kWriters[w].values)
                    << kWriters[w].kind << " writer " << w << " round " << round << " change " << change << ": "
                    << present << " of " << kWriters[w].values;
            }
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
