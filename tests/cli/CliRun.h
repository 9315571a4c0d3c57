#pragma once
// Running the built lineary-cli as a user runs it, and what it said.
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <csignal>
#include <functional>
#include <sys/resource.h>

namespace clirun {

struct Run {
    int exitCode = -1;  // -2 when it crashed
    QString out, err;
};

inline QString program() { return QStringLiteral(LINEARY_PROGRAM_DIR) + QStringLiteral("/lineary-cli"); }

enum class Session {
    Desktop,       // on the test's own X server
    Console,       // as from a console with no display at all
    StaleDisplay,  // DISPLAY names an X server that is not there
};

// Runs in the started process before the program does: for what it inherits.
using InChild = std::function<void()>;

// A disk that is full once a file holds `bytes`: writes past that fail (EFBIG) instead of
// ending the process, as on a full disk.
inline InChild fullDiskAt(qint64 bytes)
{
    return [bytes] {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit r{};
        ::getrlimit(RLIMIT_FSIZE, &r);
        r.rlim_cur = static_cast<rlim_t>(bytes);
        ::setrlimit(RLIMIT_FSIZE, &r);
    };
}

inline Run run(const QStringList& args, Session session = Session::Desktop, const InChild& inChild = {})
{
    QProcess p;
    if (inChild)
        p.setChildProcessModifier(inChild);
    if (session != Session::Desktop) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QLatin1String(v));
        if (session == Session::StaleDisplay)
            env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":64999"));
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

Q_DECLARE_METATYPE(clirun::Session)
