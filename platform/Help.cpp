/*
 * Shows help pages in a single window that is reused while it is open. The help file's name is
 * mapped to an HTML page in the program directory, and a notice takes the page's place when that
 * file does not exist.
 */
#include "platform/Help.h"

#include "platform/core/ProgramDir.h"

#include <QFileInfo>
#include <QKeySequence>
#include <QPointer>
#include <QShortcut>
#include <QTextBrowser>
#include <QUrl>

namespace {
QString g_lastPage;
// The window deletes itself on closing, which sets this pointer to null, so the next call builds a
// new window.
QPointer<QTextBrowser> g_window;
} // namespace

QString HelpPagePath(const QString& helpFileName)
{
    QString name = helpFileName;
    // Backslashes are turned first so that the folder part is split off on every platform:
    // "C:\Docs\guide.hlp" becomes "guide.html" in the program directory.
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString base = QFileInfo(name).completeBaseName();
    return ProgramDirectory() + QLatin1Char('/') + base + QStringLiteral(".html");
}

void ShowHelpFile(const QString& helpFileName, QWidget*)
{
    const QString page = HelpPagePath(helpFileName);
    g_lastPage = page;
    if (!g_window) {
        g_window = new QTextBrowser;
        g_window->setAttribute(Qt::WA_DeleteOnClose);
        g_window->setWindowTitle(QStringLiteral("Lineary Help"));
        g_window->setAccessibleName(QStringLiteral("Lineary Help"));
        g_window->setOpenExternalLinks(false);
        g_window->resize(640, 560);
        // A help window closes from the keyboard like any other reading window.
        for (const QKeySequence& keys : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)})
            QObject::connect(new QShortcut(keys, g_window), &QShortcut::activated, g_window, &QWidget::close);
    }
    if (QFileInfo::exists(page))
        g_window->setSource(QUrl::fromLocalFile(page));
    else
        g_window->setHtml(QStringLiteral("<p>The help page %1 is missing. Reinstall Lineary to restore it.</p>")
                              .arg(page.toHtmlEscaped()));
    g_window->show();
    // A window that is already open may lie behind others, and show() alone would leave it there.
    g_window->raise();
    g_window->activateWindow();
}

namespace help_test {
QString lastShownPage() { return g_lastPage; }
QWidget* window() { return g_window; }
} // namespace help_test
