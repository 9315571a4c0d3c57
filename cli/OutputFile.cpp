#include "cli/OutputFile.h"

#include "platform/core/SameFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace cli {
namespace {

// The temporary file's name for the interrupt handler, which may call nothing but
// async-signal-safe functions.
char g_pending[4096];
struct sigaction g_previous {};

void removePendingAndExit(int)
{
    if (g_pending[0] != '\0')
        ::unlink(g_pending);
    ::_exit(130);
}

} // namespace

OutputFile::OutputFile(const QString& target) : target_(target)
{
    const QFileInfo fi(target);
    temporary_ = fi.absoluteDir().filePath(
        QStringLiteral(".%1.%2.part").arg(fi.fileName()).arg(QCoreApplication::applicationPid()));
}

OutputFile::~OutputFile()
{
    if (!armed_)
        return;
    QFile::remove(temporary_);
    g_pending[0] = '\0';
    sigaction(SIGINT, &g_previous, nullptr);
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
    if (fi.isDir()) {
        error = QStringLiteral("%1 is a folder.").arg(QDir::toNativeSeparators(target_));
        return false;
    }
    force_ = force;
    const QByteArray native = QFile::encodeName(temporary_);
    if (static_cast<size_t>(native.size()) >= sizeof g_pending) {
        error = QStringLiteral("the path %1 is too long.").arg(QDir::toNativeSeparators(target_));
        return false;
    }
    std::memcpy(g_pending, native.constData(), static_cast<size_t>(native.size()) + 1);
    struct sigaction sa {};
    sa.sa_handler = removePendingAndExit;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, &g_previous);
    armed_ = true;
    return true;
}

bool OutputFile::commit(QString& error)
{
    if (!QFileInfo::exists(temporary_)) {
        error = QStringLiteral("%1 cannot be written.").arg(QDir::toNativeSeparators(target_));
        return false;
    }
    // Checked again: another program may have made the file while this one was working.
    if (!force_ && QFileInfo::exists(target_)) {
        error = QStringLiteral("%1 already exists. Use --force to replace it.").arg(QDir::toNativeSeparators(target_));
        return false;
    }
    if (std::rename(QFile::encodeName(temporary_).constData(), QFile::encodeName(target_).constData()) != 0) {
        error = QStringLiteral("%1 cannot be written: %2").arg(QDir::toNativeSeparators(target_), QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    return true;
}

} // namespace cli
