#pragma once
// Running the built lineary-cli as a user runs it, and what it said.
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <pty.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

namespace clirun {

struct Run {
    int exitCode = -1; // -2 when it crashed
    QString out, err;
};

inline QString program() { return QStringLiteral(LINEARY_PROGRAM_DIR) + QStringLiteral("/lineary-cli"); }

enum class Session {
    Desktop,      // on the test's own X server
    Console,      // as from a console with no display at all
    StaleDisplay, // DISPLAY names an X server that is not there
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

// As run(), with stdout on a terminal of its own (raw: line breaks go through unchanged);
// `out` is what the terminal received.
inline Run runOnTerminal(const QStringList& args)
{
    Run r;
    int master = -1, slave = -1;
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
        r.err = QStringLiteral("no terminal");
        return r;
    }
    termios mode{};
    ::tcgetattr(slave, &mode);
    ::cfmakeraw(&mode);
    ::tcsetattr(slave, TCSANOW, &mode);
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    QProcess p;
    p.setChildProcessModifier([slave] { ::dup2(slave, STDOUT_FILENO); });
    p.start(program(), args);
    ::close(slave);
    QByteArray received;
    // Read while it runs: a terminal holds only a few kilobytes before the writer waits.
    auto drain = [&] {
        char buffer[4096];
        for (ssize_t n; (n = ::read(master, buffer, sizeof buffer)) > 0;)
            received.append(buffer, n);
    };
    int waited = 0;
    while (!p.waitForFinished(20) && p.state() != QProcess::NotRunning && waited < 120000) {
        drain();
        waited += 20;
    }
    drain();
    ::close(master);
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished();
        r.err = QStringLiteral("did not finish");
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    r.out = QString::fromUtf8(received);
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

} // namespace clirun

Q_DECLARE_METATYPE(clirun::Session)
