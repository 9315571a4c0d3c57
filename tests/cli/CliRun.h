#pragma once
// Running the built lineary-cli as a user runs it, and what it said.
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace clirun {

struct Run {
    int exitCode = -1;  // -2 when it crashed
    QString out, err;
};

inline QString program() { return QStringLiteral(LINEARY_PROGRAM_DIR) + QStringLiteral("/lineary-cli"); }

// `withDisplay` false runs it as from a console with no display at all.
inline Run run(const QStringList& args, bool withDisplay = true)
{
    QProcess p;
    if (!withDisplay) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QLatin1String(v));
        p.setProcessEnvironment(env);
    }
    p.start(program(), args);
    Run r;
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        r.err = QStringLiteral("did not finish");
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

} // namespace clirun
