#pragma once
// The one lock protocol of family files. A program that has a family file open holds an
// exclusive advisory lock (flock) on it; whoever else wants to write the file, open it as
// the family, or replace it takes the same lock first and gives up when it is held.
// SQLite's own locks are separate from it, so the report engine can still read the file.
//
// A lock belongs to the file, not to its name: a file renamed over the name leaves the lock
// on the file that was there. So after locking, the name is checked to lead to the locked
// file still, and the lock is taken again on the new one when it does not.
#include <QString>

class FileLock {
public:
    // Read and ReadWrite take the lock alone; SharedRead (a command that only reads) shares it
    // with other such readers and is refused only while the file is held alone.
    enum class Access {
        Read,
        ReadWrite,
        SharedRead
    };
    enum class Result {
        Taken,
        Held,
        Missing,
        NoAccess
    };

    FileLock() = default;
    ~FileLock() { release(); }
    FileLock(FileLock&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
    FileLock& operator=(FileLock&& o) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Locks the file at `path`, opened with `access` (ReadWrite also tells whether the file
    // may be written). Never waits: a lock held elsewhere gives Held at once.
    Result take(const QString& path, Access access = Access::Read);
    bool held() const { return fd_ >= 0; }
    void release();

    // True when an open family (in this process or another) holds the file's lock.
    static bool heldElsewhere(const QString& path);

private:
    int fd_ = -1;
};
