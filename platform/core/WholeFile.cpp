/*
 * Replaces a file by filling a temporary one in the same folder and renaming it over the target,
 * so a reader sees the old content or the new, never a mix. The order is beginReplace or
 * createTemporary, then writeAll, then finish; a failed writeAll must be followed by discard,
 * while a failing finish discards by itself. The Temporary carries the open descriptor and the
 * path between these steps, and both are emptied once the file is renamed or removed.
 */
#include "platform/core/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace wholefile {
namespace {

QString reason(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

QString randomPart()
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString s;
    for (int i = 0; i < 10; ++i)
        s += QLatin1Char(letters[QRandomGenerator::system()->bounded(int(sizeof letters) - 1)]);
    return s;
}

// Signal 0 sends nothing and only asks whether the process exists. ESRCH alone counts as gone; a
// process of another user may answer EPERM and is still running.
bool processIsGone(qint64 pid)
{
    return pid > 0 && pid != ::getpid() && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// Temporary files of `target` (ours, and the ".NAME.PID.part" of earlier versions) whose
// process is gone: no process will finish or remove them.
void removeStaleTemporaries(const QFileInfo& target)
{
    const QDir dir = target.absoluteDir();
    // For "tree.mdb" this matches ".tree.mdb.4711.aB3.part" and ".tree.mdb.4711.part"; the name is
    // escaped so that its dot matches only a dot.
    const QRegularExpression form(QStringLiteral("^\\.%1\\.(\\d+)(\\.[A-Za-z0-9]+)?\\.part$")
                                      .arg(QRegularExpression::escape(target.fileName())));
    for (const QString& name : dir.entryList(QDir::Files | QDir::System | QDir::Hidden)) {
        const QRegularExpressionMatch m = form.match(name);
        if (!m.hasMatch() || !processIsGone(m.captured(1).toLongLong()))
            continue;
        const QByteArray path = QFile::encodeName(dir.filePath(name));
        struct stat st {};
        // Only what this user could have left; unlink removes a link, never what it names.
        if (::lstat(path.constData(), &st) == 0 && st.st_uid == ::geteuid() && (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)))
            ::unlink(path.constData());
    }
}

} // namespace

bool createTemporary(const QString& target, Temporary& t, QString& error)
{
    const QFileInfo fi(target);
    removeStaleTemporaries(fi);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString path = fi.absoluteDir().filePath(
            QStringLiteral(".%1.%2.%3.part").arg(fi.fileName()).arg(::getpid()).arg(randomPart()));
        // O_EXCL fails on a name already taken, a link included, and that failure alone is retried
        // with a new random part.
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            t.fd = fd;
            t.path = path;
            return true;
        }
        if (errno != EEXIST) {
            error = reason(errno);
            return false;
        }
    }
    error = reason(EEXIST);
    return false;
}

bool writeAll(int fd, const QByteArray& bytes, QString& error)
{
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = reason(errno);
            return false;
        }
        if (n == 0) {
            error = reason(ENOSPC);
            return false;
        }
        // A write may take only a part: 3000 of 8192 bytes leaves 5192 for the next round.
        p += n;
        left -= n;
    }
    return true;
}

bool finish(Temporary& t, const QString& target, QString& error)
{
    // A file that only sits in the cache is not written yet: a full disk or a failing
    // device may answer only here.
    if (::fsync(t.fd) != 0) {
        // The reason is read before discard, whose own system calls may change errno.
        error = reason(errno);
        discard(t);
        return false;
    }
    const int closed = ::close(t.fd);
    // The number is given up even when close fails, so discard cannot close a descriptor that has
    // since been reused.
    t.fd = -1;
    if (closed != 0) {
        error = reason(errno);
        discard(t);
        return false;
    }
    if (std::rename(QFile::encodeName(t.path).constData(), QFile::encodeName(target).constData()) != 0) {
        error = reason(errno);
        discard(t);
        return false;
    }
    t.path.clear();
    return true;
}

void discard(Temporary& t)
{
    if (t.fd >= 0)
        ::close(t.fd);
    t.fd = -1;
    if (!t.path.isEmpty())
        ::unlink(QFile::encodeName(t.path).constData());
    t.path.clear();
}

bool beginReplace(const QString& target, Temporary& t, QString& real, QString& error)
{
    const QFileInfo fi(target);
    // Renaming onto a link would replace the link itself, so the file it names becomes the target.
    real = fi.exists() ? fi.canonicalFilePath() : target;
    if (!createTemporary(real, t, error))
        return false;
    struct stat st {};
    // Only the permission bits are copied: a mode of 0100640 gives 0640. A new file keeps what the
    // umask left.
    if (fi.exists() && ::stat(QFile::encodeName(real).constData(), &st) == 0)
        ::fchmod(t.fd, st.st_mode & 07777);
    return true;
}

bool replace(const QString& target, const QByteArray& bytes, QString& error)
{
    Temporary t;
    QString real;
    if (!beginReplace(target, t, real, error))
        return false;
    if (!writeAll(t.fd, bytes, error)) {
        discard(t);
        return false;
    }
    return finish(t, real, error);
}

} // namespace wholefile
