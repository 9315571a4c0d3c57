#include "cli/CliApplication.h"

#include <QGuiApplication>

namespace cli {
namespace {

QtMessageHandler g_previousHandler = nullptr;
bool g_starting = false;

// Notices that are only noise in a script's output. Starting the GUI module looks for a
// session socket in the runtime folder, and warns on every run when a shell (cron, ssh, a
// container) has none; nothing here needs that folder. And while the application starts,
// a display that cannot be reached is said at length before the offscreen platform
// quietly does the work.
void dropStartNotices(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg && message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
        return;
    if (g_starting && (type == QtWarningMsg || type == QtInfoMsg) && context.category && qstrncmp(context.category, "qt.qpa.", 7) == 0)
        return;
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

} // namespace

std::unique_ptr<QCoreApplication> makeApplication(int& argc, char** argv, bool paints)
{
    if (!paints)
        return std::make_unique<QCoreApplication>(argc, argv);
    // A platform the user chose is kept. Otherwise a missing display, or an X display that
    // is set but gone (a stale ssh or sudo session), would abort the program before it could
    // paint anything: the offscreen platform takes over then.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        else
            qputenv("QT_QPA_PLATFORM", "xcb;offscreen");
    }
    g_previousHandler = qInstallMessageHandler(&dropStartNotices);
    g_starting = true;
    auto app = std::make_unique<QGuiApplication>(argc, argv);
    g_starting = false;
    return app;
}

} // namespace cli
