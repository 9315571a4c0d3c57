#include "platform/core/Writeback.h"

#include <QFile>
#include <fcntl.h>
#include <unistd.h>

// The file stays open until the object goes: closing a file's descriptor drops every lock
// the process holds on it, so the owner of the locks must be done with the file first.
Writeback::Writeback(const QString& path) : fd_(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC)) {}

Writeback::~Writeback()
{
    if (fd_ >= 0)
        ::close(fd_);
}

void Writeback::start()
{
#ifdef SYNC_FILE_RANGE_WRITE
    if (fd_ >= 0)
        ::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
}
