#include "platform/CommonDialog.h"

#include "platform/Help.h"

#include <QFileDialog>
#include <QFileInfo>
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

QStringList CommonDialog::qtFilters(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty())
            continue;
        QString pattern = parts[i + 1];
        pattern.replace(QLatin1Char(';'), QLatin1Char(' '));
        // "*.*" in Qt matches only names with a dot; "All Files" means every file.
        if (pattern == QLatin1String("*.*"))
            pattern = QStringLiteral("*");
        QString desc = parts[i];
        const qsizetype paren = desc.indexOf(QLatin1Char('('));
        if (paren > 0)
            desc = desc.left(paren).trimmed();
        out << QStringLiteral("%1 (%2)").arg(desc, pattern);
    }
    return out;
}

static void showFileDialog(CommonDialog& d, bool save, QWidget* parent)
{
    QString chosen;
    if (g_testMode) {
        commondialog_test::shown().append({save, d.DialogTitle, d.FileName, d.Filter, d.FilterIndex, d.DefaultExt});
        chosen = answers().isEmpty() ? QString() : answers().dequeue();
    } else {
        const QStringList filters = CommonDialog::qtFilters(d.Filter);
        QFileDialog dlg(parent, d.DialogTitle, QString(), filters.join(QStringLiteral(";;")));
        dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dlg.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        // The replace question belongs to the command, which asks it itself.
        dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
        if (!d.DefaultExt.isEmpty())
            dlg.setDefaultSuffix(d.DefaultExt);
        if (d.FilterIndex >= 1 && d.FilterIndex <= filters.size())
            dlg.selectNameFilter(filters[d.FilterIndex - 1]);
        if (!d.FileName.isEmpty()) {
            const QFileInfo fi(d.FileName);
            if (fi.dir().exists())
                dlg.setDirectory(fi.absolutePath());
            dlg.selectFile(fi.fileName());
        }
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
