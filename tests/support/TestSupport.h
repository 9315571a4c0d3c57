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

// Runs `body` on the first modal dialog of type T that opens, inside its exec().
// A watchdog rejects any modal dialog still open after `timeoutMs`, so a failed check
// inside `body` cannot hang the test.
template <typename T>
void whenModal(std::function<void(T&)> body, int timeoutMs = 5000);

void StartModalWatchdog(int timeoutMs);

template <typename T>
void whenModal(std::function<void(T&)> body, int timeoutMs)
{
    auto poll = std::make_shared<std::function<void(int)>>();
    // The poll knows itself only weakly: the pending timer keeps it alive, and it goes
    // once no timer is left (a strong self-reference would never be freed).
    std::weak_ptr<std::function<void(int)>> self = poll;
    *poll = [body, self](int triesLeft) {
        if (auto* d = qobject_cast<T*>(QApplication::activeModalWidget())) {
            body(*d);
            return;
        }
        if (triesLeft > 0)
            QTimer::singleShot(10, [p = self.lock(), triesLeft] { (*p)(triesLeft - 1); });
    };
    QTimer::singleShot(0, [poll, timeoutMs] { (*poll)(timeoutMs / 10); });
    StartModalWatchdog(timeoutMs + 2000);
}
