#pragma once
// What the file command tests share: a shown main window whose program end is observed,
// a few records added the way a user's first entries land, the message boxes shown,
// file bytes to prove nothing was written, and a way to meet file modes even as root.
#include "mainview/Module1.h"
#include "app/frmMain.h"
#include "db/Schema.h"
#include "platform/CommonDialog.h"
#include "platform/MsgBox.h"
#include "platform/core/ProgramDir.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

// A main window as the program shows it; EndProgram only counts, so the test goes on.
struct MainWindow {
    AppState st;
    frmMain w{st};
    int ended = 0;

    MainWindow()
    {
        w.EndProgram = [this] { ++ended; };
        w.show();
        w.activateWindow();
        if (!QTest::qWaitForWindowActive(&w))
            qWarning("main window did not become active");
    }

    // Opens `path` through the Open command, as the user would.
    void open(const QString& path)
    {
        commondialog_test::queueFile(path);
        w.mnuOpen_Click();
    }

    // Stores a new individual and shows it, as the name entry dialog leaves the window.
    void addIndividual(const QString& name)
    {
        Recordset& rs = w.rs();
        rs.AddNew();
        rs.setField(schema::Name, name);
        rs.Update();
        rs.setBookmark(rs.LastModified());
        ClearRecordView(w);
        EnableRecordControls(w);
        ShowRecord(w);
    }

    // The window as it is with no usable family open.
    bool showsNoFamily() const
    {
        return !st.familyOpen() && w.windowTitle() == QLatin1String("Lineary") && w.tName->text().isEmpty()
               && !w.cIndividual->isEnabled() && !w.mnuRecord->menuAction()->isEnabled()
               && !w.mnuReports->menuAction()->isEnabled() && !w.tBornDate->isEnabled() && !w.cParents->isEnabled();
    }
    // Only "In&dividual" of the record controls is on: an empty family is open.
    bool onlyIndividualEnabled() const
    {
        return st.familyOpen() && w.cIndividual->isEnabled() && !w.mnuRecord->menuAction()->isEnabled()
               && !w.cParents->isEnabled() && !w.tNote->isEnabled() && w.tName->text().isEmpty();
    }
    bool recordControlsEnabled() const
    {
        return w.cIndividual->isEnabled() && w.mnuRecord->menuAction()->isEnabled() && w.cParents->isEnabled()
               && w.tNote->isEnabled() && w.listDate->isEnabled();
    }
    // The shown individual is also the recordset's current record.
    QString shownAndCurrent() const
    {
        if (!st.familyOpen() || !st.rsIndividual->hasCurrent())
            return QStringLiteral("<no current record>");
        const QString current = st.rsIndividual->field(schema::Name).toString();
        return current == w.tName->text() ? current : QStringLiteral("<shown %1, current %2>").arg(w.tName->text(), current);
    }
};

// Points the user's data folder (where an installed program keeps its work file) into
// `folder`. Qt's own test mode shares one folder among every test run of this user, and two
// runs at once would remove each other's work file.
inline void UsePrivateDataHome(const QString& folder)
{
    qputenv("XDG_DATA_HOME", QFile::encodeName(folder));
}

inline QStringList prompts()
{
    QStringList out;
    for (const auto& s : msgbox_test::shown())
        out << s.prompt;
    return out;
}

inline QStringList dialogTitles()
{
    QStringList out;
    for (const auto& s : commondialog_test::shown())
        out << s.title;
    return out;
}

inline QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

inline QList<FixtureRecord> family(const QStringList& names)
{
    QList<FixtureRecord> out;
    for (const QString& n : names)
        out << FixtureRecord{{QStringLiteral("Name"), n}, {QStringLiteral("Sex"), QStringLiteral("Male")}};
    return out;
}

// While alive, this thread obeys file modes even when the tests run as root: the two
// capabilities that let root pass over them are dropped from its effective set (and
// taken back at the end). Capabilities belong to the thread, so nothing else changes.
class FileModesApply {
public:
    FileModesApply()
    {
        if (::geteuid() != 0)
            return;
        if (::syscall(SYS_capget, &header_, saved_) != 0)
            return;
        __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        dropped_ = ::syscall(SYS_capset, &header_, reduced) == 0;
    }
    ~FileModesApply()
    {
        if (dropped_)
            ::syscall(SYS_capset, &header_, saved_);
    }
    FileModesApply(const FileModesApply&) = delete;
    FileModesApply& operator=(const FileModesApply&) = delete;
    // False only as root when the capabilities could not be dropped.
    bool works() const { return ::geteuid() != 0 || dropped_; }

private:
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2]{};
    bool dropped_ = false;
};
