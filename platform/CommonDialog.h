#pragma once
// The file dialog the database file commands share. Its properties keep their values
// between uses; FileName holds the file chosen last and is where the next dialog starts.
#include <QString>
#include <QStringList>
#include <stdexcept>

class QFileDialog;
class QWidget;

class CommonDialogError : public std::runtime_error {
public:
    explicit CommonDialogError(int number) : std::runtime_error("Cancel was selected."),
                                             number_(number) {}
    int number() const { return number_; }
    static constexpr int Cancelled = 32755;

private:
    int number_;
};

class CommonDialog {
public:
    // "Description|pattern|Description|pattern|", as the commands write it.
    QString Filter;
    int FilterIndex = 1;
    QString DefaultExt;
    QString DialogTitle;
    bool CancelError = false;
    QString FileName;
    QString HelpFile;
    int HelpCommand = 0;

    // Both throw CommonDialogError(32755) on Cancel when CancelError is set; without it a
    // Cancel leaves FileName as it was.
    void ShowOpen(QWidget* parent = nullptr);
    void ShowSave(QWidget* parent = nullptr);
    void ShowHelp(QWidget* parent = nullptr);

    // The Qt name filter for Filter ("Database files (*.mdb);;All Files (*.*)").
    static QStringList qtFilters(const QString& filter);
    // Sets up a file dialog as ShowOpen (save false) or ShowSave would show it.
    void prepare(QFileDialog& dlg, bool save) const;
};

namespace commondialog_test {

struct Shown {
    bool save;
    QString title;
    QString startName;
    QString filter;
    int filterIndex;
    QString defaultExt;
};

// Test mode: no dialog appears; each Show takes the next queued answer: a path, or
// an empty string for Cancel (also when nothing is queued).
void enable();
void disable();
void queueFile(const QString& path);
void queueCancel();
QList<Shown>& shown();
void clear();

} // namespace commondialog_test
