#pragma once
// A full disk for the tests: past a byte limit set on the process (RLIMIT_FSIZE), which even
// root cannot write past, writes fail as a full disk's would.
#include <QtGlobal>
#include <csignal>
#include <sys/resource.h>

// While alive, no file of this process grows past `bytes`: writes beyond fail with EFBIG.
class DiskFullAt {
public:
    explicit DiskFullAt(qint64 bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN); // the write fails instead of killing us
        rlimit r = saved_;
        r.rlim_cur = static_cast<rlim_t>(bytes);
        ok_ = ::setrlimit(RLIMIT_FSIZE, &r) == 0;
    }
    ~DiskFullAt()
    {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }
    DiskFullAt(const DiskFullAt&) = delete;
    DiskFullAt& operator=(const DiskFullAt&) = delete;
    bool ok() const { return ok_; }

private:
    rlimit saved_{};
    void (*previous_)(int) = nullptr;
    bool ok_ = false;
};
