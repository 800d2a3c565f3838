// Test helpers: a temporary folder removed afterwards, an environment variable set for a
// scope, and a settings file of the test's own (VELKOR_REGISTRY).
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>

namespace velkor::test {

class TempFolder {
public:
    // In parent; the temporary folder of the tests by default.
    explicit TempFolder(const std::filesystem::path& parent = std::filesystem::temp_directory_path()) {
        std::string pattern = (parent / "velkor-test-XXXXXX").string();
        if (::mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

class ScopedEnv {
public:
    // A null value unsets the variable.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = ::getenv(name)) previous_ = old;
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (previous_) ::setenv(name_.c_str(), previous_->c_str(), 1);
        else ::unsetenv(name_.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> previous_;
};

class ScopedRegistry {
public:
    ScopedRegistry() : file_(folder_.Path() / "cfg" / "registry"), env_("VELKOR_REGISTRY", file_.c_str()) {}
    const std::filesystem::path& File() const { return file_; }
    const std::filesystem::path& Folder() const { return folder_.Path(); }

private:
    TempFolder folder_;
    std::filesystem::path file_;
    ScopedEnv env_;
};

}  // namespace velkor::test
