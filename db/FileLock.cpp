#include "db/FileLock.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

FileLock& FileLock::operator=(FileLock&& o) noexcept
{
    if (this != &o) {
        release();
        fd_ = o.fd_;
        o.fd_ = -1;
    }
    return *this;
}

void FileLock::release()
{
    if (fd_ >= 0) {
        ::close(fd_); // closing the only descriptor of the open file releases its flock
        fd_ = -1;
    }
}

FileLock::Result FileLock::take(const QString& path, Access access)
{
    release();
    const QByteArray native = QFile::encodeName(path);
    const int flags = (access == Access::ReadWrite ? O_RDWR : O_RDONLY) | O_CLOEXEC;
    // A replace between opening and locking can happen only so often; three rounds are plenty.
    for (int round = 0; round < 3; ++round) {
        const int fd = ::open(native.constData(), flags);
        if (fd < 0)
            return errno == ENOENT ? Result::Missing : Result::NoAccess;
        if (::flock(fd, (access == Access::SharedRead ? LOCK_SH : LOCK_EX) | LOCK_NB) != 0) {
            const int err = errno;
            ::close(fd);
            return err == EWOULDBLOCK ? Result::Held : Result::NoAccess;
        }
        struct stat locked {};
        struct stat named {};
        if (::fstat(fd, &locked) == 0 && ::stat(native.constData(), &named) == 0 && locked.st_dev == named.st_dev
            && locked.st_ino == named.st_ino) {
            fd_ = fd;
            return Result::Taken;
        }
        ::close(fd); // the name leads elsewhere now: lock what it leads to
    }
    return Result::Held;
}

bool FileLock::heldElsewhere(const QString& path)
{
    FileLock probe;
    return probe.take(path, Access::Read) == Result::Held;
}
