// A small limit on the size of files this process writes, for a scope: a write beyond it fails as
// on a full disk, whoever runs the test.
#pragma once

#include <sys/resource.h>

#include <csignal>

namespace velkor::test {

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        // A write past the limit fails with EFBIG instead of ending the process.
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = saved_;
        small.rlim_cur = bytes;
        set_ = setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool Set() const { return set_; }

private:
    struct rlimit saved_ {};
    void (*previous_)(int) = nullptr;
    bool set_ = false;
};

}  // namespace velkor::test
