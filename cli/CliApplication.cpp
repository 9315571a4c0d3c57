#include "cli/CliApplication.h"

#include <QGuiApplication>

namespace cli {
namespace {

QtMessageHandler g_previousHandler = nullptr;

// Starting the GUI module looks for a session socket in the runtime folder, and warns on
// every run when a shell (cron, ssh, a container) has none. Nothing here needs that
// folder, so the warning is only noise in a script's output.
void dropRuntimeFolderNotice(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg && message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
        return;
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

} // namespace

std::unique_ptr<QCoreApplication> makeApplication(int& argc, char** argv, bool paints)
{
    if (!paints)
        return std::make_unique<QCoreApplication>(argc, argv);
    // A platform the user chose is kept; without one, a missing display would abort the
    // program before it could paint anything.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    g_previousHandler = qInstallMessageHandler(&dropRuntimeFolderNotice);
    return std::make_unique<QGuiApplication>(argc, argv);
}

} // namespace cli
