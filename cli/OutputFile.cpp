/*
 * Writes an output file whole: the bytes go to a temporary file, which takes the target's name
 * only at the end. The calls run prepare(), write(), commit(), each after the one before
 * succeeded; the destructor discards the temporary file and gives the signals back. One static
 * buffer and one set of saved handlers serve the whole program, so only one object may be prepared
 * at a time.
 */
#include "cli/OutputFile.h"

#include "platform/core/SameFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <iterator>
#include <unistd.h>

namespace cli {
namespace {

// The temporary file's name for the signal handler, which may call nothing but
// async-signal-safe functions.
char g_pending[4096];
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
// Same order as kSignals, so each handler goes back to its own signal.
struct sigaction g_previous[std::size(kSignals)]{};

// Leaves without running destructors or flushing streams, which a handler may not do. The exit
// code is 128 plus the signal, so SIGINT, which is 2, gives 130.
void removePendingAndExit(int signal)
{
    if (g_pending[0] != '\0')
        ::unlink(g_pending);
    ::_exit(128 + signal);
}

void restoreSignals()
{
    for (size_t i = 0; i < std::size(kSignals); ++i)
        sigaction(kSignals[i], &g_previous[i], nullptr);
}

} // namespace

OutputFile::OutputFile(const QString& target) : target_(target) {}

OutputFile::~OutputFile()
{
    if (!armed_)
        return;
    // The name is cleared only after the discard, so a signal in between still finds the file to
    // remove.
    wholefile::discard(temporary_);
    g_pending[0] = '\0';
    restoreSignals();
}

bool OutputFile::prepare(bool force, const QString& input, QString& error)
{
    const QFileInfo fi(target_);
    // With --force a slip of the keyboard would put a picture in place of the family.
    if (fi.exists() && SameFile(target_, input)) {
        error = QStringLiteral("%1 is the family file itself; choose another name for the output.").arg(QDir::toNativeSeparators(target_));
        return false;
    }
    if (!fi.absoluteDir().exists()) {
        error = QStringLiteral("the folder %1 does not exist.").arg(QDir::toNativeSeparators(fi.absolutePath()));
        return false;
    }
    if (!QFileInfo(fi.absolutePath()).isWritable()) {
        error = QStringLiteral("the folder %1 cannot be written to.").arg(QDir::toNativeSeparators(fi.absolutePath()));
        return false;
    }
    if (fi.exists() && !force) {
        error = QStringLiteral("%1 already exists. Use --force to replace it.").arg(QDir::toNativeSeparators(target_));
        return false;
    }
    // Reached for a folder only with --force, since without it the check above has refused.
    if (fi.isDir()) {
        error = QStringLiteral("%1 is a folder.").arg(QDir::toNativeSeparators(target_));
        return false;
    }
    // Kept for commit(), which looks for an existing target once more.
    force_ = force;
    // Blocked while the file is made, so that no signal finds a file it does not know of.
    sigset_t handled, before;
    sigemptyset(&handled);
    for (int sig : kSignals)
        sigaddset(&handled, sig);
    sigprocmask(SIG_BLOCK, &handled, &before);
    QString why;
    bool made = wholefile::createTemporary(target_, temporary_, why);
    const QByteArray native = QFile::encodeName(temporary_.path);
    // The buffer also needs the closing zero: 4095 bytes of path still fit, 4096 do not.
    if (made && static_cast<size_t>(native.size()) >= sizeof g_pending) {
        wholefile::discard(temporary_);
        made = false;
        why = QString::fromLocal8Bit(std::strerror(ENAMETOOLONG));
    }
    if (made) {
        std::memcpy(g_pending, native.constData(), static_cast<size_t>(native.size()) + 1);
        struct sigaction sa {};
        sa.sa_handler = removePendingAndExit;
        sigemptyset(&sa.sa_mask);
        for (size_t i = 0; i < std::size(kSignals); ++i)
            sigaction(kSignals[i], &sa, &g_previous[i]);
        armed_ = true;
    }
    // A signal that came in while blocked is delivered here, with the name and the handler already
    // in place.
    sigprocmask(SIG_SETMASK, &before, nullptr);
    if (!made)
        error = cannotWrite(why);
    return made;
}

bool OutputFile::write(const QByteArray& bytes, QString& error)
{
    QString why;
    if (wholefile::writeAll(temporary_.fd, bytes, why))
        return true;
    error = cannotWrite(why);
    return false;
}

bool OutputFile::commit(QString& error)
{
    // Checked again: another program may have made the file while this one was working.
    if (!force_ && QFileInfo::exists(target_)) {
        error = QStringLiteral("%1 already exists. Use --force to replace it.").arg(QDir::toNativeSeparators(target_));
        return false;
    }
    QString why;
    if (!wholefile::finish(temporary_, target_, why)) {
        error = cannotWrite(why);
        return false;
    }
    return true;
}

QString OutputFile::cannotWrite(const QString& why) const
{
    // The reason goes in without a full stop, since the sentence adds its own.
    return QStringLiteral("%1 cannot be written: %2.").arg(QDir::toNativeSeparators(target_), why);
}

} // namespace cli
