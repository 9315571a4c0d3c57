#include "platform/core/Writeback.h"

#include <QFile>
#include <fcntl.h>
#include <unistd.h>

// The file stays open until the object goes: closing a file's descriptor drops every lock
// the process holds on it, so the owner of the locks must be done with the file first.
Writeback::Writeback(const QString& path) : fd_(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC))
{
#ifdef SYNC_FILE_RANGE_WRITE
    if (fd_ >= 0)
        thread_ = std::thread([this] { run(); });
#endif
}

Writeback::~Writeback()
{
    if (thread_.joinable()) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }
    if (fd_ >= 0)
        ::close(fd_);
}

void Writeback::start()
{
    if (!thread_.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        pending_ = true;
    }
    wake_.notify_one();
}

// The request to write is made on a thread of its own: once the disk's queue is full the
// system holds the caller until there is room, and the index builds must not wait for that.
void Writeback::run()
{
#ifdef SYNC_FILE_RANGE_WRITE
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return pending_ || stopping_; });
        if (stopping_)
            return;
        pending_ = false;
        lock.unlock();
        ::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
        lock.lock();
    }
#endif
}
