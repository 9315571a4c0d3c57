#include "platform/core/ProgramDir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

#ifndef LINEARY_DATA_FROM_BIN
#define LINEARY_DATA_FROM_BIN "../share/lineary"
#endif

namespace {

QString g_override;

QString executableDirectory() { return g_override.isEmpty() ? QCoreApplication::applicationDirPath() : g_override; }

// Whether this process can make a file in `dir`. Asked by making one: the folder's mode
// alone says nothing of root, of read-only mounts or of access rules.
bool canWriteIn(const QString& dir)
{
    QTemporaryFile probe(dir + QStringLiteral("/.lineary-write-XXXXXX"));
    return probe.open();
}

} // namespace

QString ProgramDirectory()
{
    const QString here = executableDirectory();
    if (QFileInfo::exists(here + QStringLiteral("/Linearytemp.dbf")))
        return here;
    const QString installed = QDir::cleanPath(here + QLatin1Char('/') + QStringLiteral(LINEARY_DATA_FROM_BIN));
    return QFileInfo(installed).isDir() ? installed : here;
}

QString ProgramFile(const QString& name) { return ProgramDirectory() + QLatin1Char('/') + name; }

QString WorkDirectory()
{
    const QString here = executableDirectory();
    if (canWriteIn(here))
        return here;
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(data);
    return data;
}

QString WorkFile(const QString& name) { return WorkDirectory() + QLatin1Char('/') + name; }

void SetProgramDirectory(const QString& dir) { g_override = dir; }
