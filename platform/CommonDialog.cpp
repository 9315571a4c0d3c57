#include "platform/CommonDialog.h"

#include "platform/Help.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QScreen>
#include <QQueue>

namespace {

bool g_testMode = false;
QQueue<QString>& answers()
{
    static QQueue<QString> q;
    return q;
}

QString withDefaultExt(const QString& path, const QString& ext)
{
    if (ext.isEmpty() || !QFileInfo(path).suffix().isEmpty())
        return path;
    return path + QLatin1Char('.') + ext;
}

} // namespace

namespace {

// "*.*", the pattern the commands write for every file.
bool matchesEveryFile(const QString& qtFilter) { return qtFilter.endsWith(QLatin1String("(*.*)")); }

} // namespace

QStringList CommonDialog::qtFilters(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty())
            continue;
        QString pattern = parts[i + 1];
        pattern.replace(QLatin1Char(';'), QLatin1Char(' '));
        QString desc = parts[i];
        const qsizetype paren = desc.indexOf(QLatin1Char('('));
        if (paren > 0)
            desc = desc.left(paren).trimmed();
        out << QStringLiteral("%1 (%2)").arg(desc, pattern);
    }
    return out;
}

void CommonDialog::prepare(QFileDialog& dlg, bool save) const
{
    // Our own dialog, not the desktop's: it has to show "*.*" while listing every file.
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    dlg.setWindowTitle(DialogTitle);
    const QStringList filters = qtFilters(Filter);
    dlg.setNameFilters(filters);
    dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dlg.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The replace question belongs to the command, which asks it itself.
    dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
    dlg.setViewMode(QFileDialog::Detail);
    if (!DefaultExt.isEmpty())
        dlg.setDefaultSuffix(DefaultExt);
    // "*.*" means every file, as it does on the system the commands were written for; Qt
    // would list only names with a dot.
    auto everyFileWhenAsked = [&dlg](const QString& chosen) {
        if (matchesEveryFile(chosen))
            if (auto* model = dlg.findChild<QFileSystemModel*>())
                model->setNameFilters(QStringList());
    };
    QObject::connect(&dlg, &QFileDialog::filterSelected, &dlg, everyFileWhenAsked);
    if (FilterIndex >= 1 && FilterIndex <= filters.size())
        dlg.selectNameFilter(filters[FilterIndex - 1]);
    everyFileWhenAsked(dlg.selectedNameFilter());
    if (!FileName.isEmpty()) {
        const QFileInfo fi(FileName);
        if (fi.dir().exists())
            dlg.setDirectory(fi.absolutePath());
        dlg.selectFile(fi.fileName());
    }
    // Wide enough for the Size, Type and Date columns beside a name, within the screen.
    QSize size(860, 480);
    if (const QScreen* screen = dlg.screen())
        size = size.boundedTo(screen->availableSize());
    dlg.resize(size);
}

static void showFileDialog(CommonDialog& d, bool save, QWidget* parent)
{
    QString chosen;
    if (g_testMode) {
        commondialog_test::shown().append({save, d.DialogTitle, d.FileName, d.Filter, d.FilterIndex, d.DefaultExt});
        chosen = answers().isEmpty() ? QString() : answers().dequeue();
    } else {
        QFileDialog dlg(parent);
        d.prepare(dlg, save);
        if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty())
            chosen = dlg.selectedFiles().constFirst();
    }
    if (chosen.isEmpty()) {
        if (d.CancelError)
            throw CommonDialogError(CommonDialogError::Cancelled);
        return;
    }
    d.FileName = QFileInfo(withDefaultExt(chosen, d.DefaultExt)).absoluteFilePath();
}

void CommonDialog::ShowOpen(QWidget* parent) { showFileDialog(*this, false, parent); }
void CommonDialog::ShowSave(QWidget* parent) { showFileDialog(*this, true, parent); }

void CommonDialog::ShowHelp(QWidget* parent)
{
    // Command 3 shows the help file's contents; the others are not used.
    if (HelpCommand == 3)
        ShowHelpFile(HelpFile, parent);
}

namespace commondialog_test {
void enable() { g_testMode = true; }
void disable() { g_testMode = false; }
void queueFile(const QString& path) { answers().enqueue(path); }
void queueCancel() { answers().enqueue(QString()); }
QList<Shown>& shown()
{
    static QList<Shown> s;
    return s;
}
void clear()
{
    shown().clear();
    answers().clear();
}
} // namespace commondialog_test
