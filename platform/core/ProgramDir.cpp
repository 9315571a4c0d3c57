#include "platform/core/ProgramDir.h"

#include <QCoreApplication>

namespace {
QString g_override;
}

QString ProgramDirectory()
{
    return g_override.isEmpty() ? QCoreApplication::applicationDirPath() : g_override;
}

QString ProgramFile(const QString& name) { return ProgramDirectory() + QLatin1Char('/') + name; }

void SetProgramDirectory(const QString& dir) { g_override = dir; }
