#pragma once
// Test rig: family files built from a table of records, a program directory of the
// test's own, and a helper that drives a window's own modal dialogs inside exec().
#include "mainview/AppState.h"

#include <QApplication>
#include <QHash>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <memory>

// One record of a fixture family: column name -> value (QString, QDate or a null QVariant).
using FixtureRecord = QHash<QString, QVariant>;

// Writes a new family file at `path` holding `records` in the order given; `oneCommit`
// stores them all in one transaction (thousands of records one by one take seconds).
void WriteFamilyFile(const QString& path, const QList<FixtureRecord>& records, bool oneCommit = false);

// The values of the record named `name` (exact), by column position; empty when missing.
QList<QVariant> ReadRecord(const QString& path, const QString& name);
// Every Name in store order.
QStringList ReadNames(const QString& path);
// Every record's values in store order: what a command that must store nothing compares.
QList<QList<QVariant>> ReadAllRecords(const QString& path);

// A temporary folder set up as the program directory: the template and the help are
// copied from the build's program folder. The program directory points back on destruction.
class TestProgramDir {
public:
    TestProgramDir();
    ~TestProgramDir();
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
};

// Answers message boxes and file dialogs without showing them, for the test's lifetime.
struct QuietDialogs {
    QuietDialogs();
    ~QuietDialogs();
};

// Runs `body` on the first modal dialog of type T that opens, inside its exec(). The watch
// belongs to the test case that armed it: it never drives nor closes another case's dialog.
// A watchdog keeps a failed check inside `body` from hanging the test: when T's dialog is
// still open `timeoutMs` + 2 s after it opened, or T never came and a dialog nobody waits
// for is open instead, it rejects that dialog and fails the case, naming the dialog.
template <typename T>
void whenModal(std::function<void(T&)> body, int timeoutMs = 5000);

// whenModal without its type: `type` is the dialog's class (or one it derives from).
void WatchModal(const QMetaObject& type, std::function<void(QWidget&)> body, int timeoutMs);

template <typename T>
void whenModal(std::function<void(T&)> body, int timeoutMs)
{
    WatchModal(
        T::staticMetaObject, [body = std::move(body)](QWidget& w) { body(static_cast<T&>(w)); }, timeoutMs);
}
