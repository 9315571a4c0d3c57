/*
 * Copies a family file byte for byte into a new file in the same folder and returns the new file's
 * path. The copy is synced to disk and closed before the path is returned. On failure the
 * unfinished copy is deleted and a DbError with the system's reason is thrown, so a caller that
 * gets a path has a complete copy.
 */
#include "check/Repair.h"

#include "db/DbError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace familycheck {

namespace {

QString systemReason(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

DbError copyError(const QString& copy, int err)
{
    return DbError(DbError::WriteFailed, QStringLiteral("The family was not repaired: the copy %1 could not be made: %2.").arg(copy, systemReason(err)));
}

} // namespace

QString MakeBeforeRepairCopy(const QString& familyPath)
{
    const QFileInfo info(familyPath);
    const QByteArray source = QFile::encodeName(familyPath);
    const int in = ::open(source.constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        throw DbError(DbError::CannotOpen, QStringLiteral("The family was not repaired: %1 cannot be read: %2.").arg(familyPath, systemReason(errno)));
    QString copy;
    int out = -1;
    // Takes the first free number: for family.mdb with copies 1 and 2 present, the third try
    // creates family.before-repair-3.mdb. Only EEXIST moves on to the next number.
    for (int n = 1; out < 0; ++n) {
        copy = info.dir().filePath(QStringLiteral("%1.before-repair-%2.mdb").arg(info.completeBaseName()).arg(n));
        // O_EXCL: a file of that name, or a link planted there, is never written through.
        out = ::open(QFile::encodeName(copy).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (out < 0 && errno != EEXIST) {
            // Saved first, because close may overwrite errno.
            const int err = errno;
            ::close(in);
            throw copyError(copy, err);
        }
    }
    char buffer[1 << 16];
    int err = 0;
    for (;;) {
        const ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            err = got < 0 ? errno : 0;
            break;
        }
        for (ssize_t put = 0; put < got && err == 0;) {
            const ssize_t w = ::write(out, buffer + put, static_cast<size_t>(got - put));
            if (w < 0 && errno != EINTR)
                err = errno;
            else if (w > 0)
                put += w;
        }
        if (err)
            break;
    }
    if (err == 0 && ::fsync(out) != 0)
        err = errno;
    // Close can be the first call to report a failed write; an earlier error is kept as the
    // reason.
    if (::close(out) != 0 && err == 0)
        err = errno;
    ::close(in);
    if (err != 0) {
        QFile::remove(copy);
        throw copyError(copy, err);
    }
    return copy;
}

} // namespace familycheck
