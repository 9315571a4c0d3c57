// Opening a family database: the outcomes, the files it refuses, the dialog it shows, and
// the guard that protects the unsaved new family.
#include "FilesFixture.h"

#include "db/Database.h"
#include "tests/support/HostileFamilies.h"

#include <QDir>
#include <QProgressDialog>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <sqlite3.h>

namespace {

// Replaces the file's content. Empty bytes still create a file, of length zero, and the data is
// flushed when f goes out of scope.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
}

// Goes to SQLite directly and not through Database, so it can build files that Open should refuse.
// sqlite3_open creates the file when it is missing, and one call can run several statements
// separated by semicolons.
void runSql(const QString& path, const char* sql)
{
    sqlite3* h = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &h);
    sqlite3_exec(h, sql, nullptr, nullptr, nullptr);
    sqlite3_close(h);
}

} // namespace

// The tests drive Open through a real window with queued dialog answers, then compare the recorded
// prompts and dialogs, the window's state and the bytes on disk. Answers must be queued in the
// order the dialogs will come, before the command is called, because the command returns only when
// its dialogs are done. The program folder and good_ are shared by all tests, while each test or
// data row makes its own window.
class TestOpen : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    QuietDialogs quiet_;
    TestProgramDir program_;
    QString good_;

    QString path(const QString& name) const { return dir_.filePath(name); }

private slots:
    void initTestCase()
    {
        good_ = path(QStringLiteral("good.mdb"));
        // Written once and opened by several tests, so none may change it. Ann Lee comes first,
        // and she is the person the window is expected to show after opening it.
        WriteFamilyFile(good_, family({QStringLiteral("Ann Lee"), QStringLiteral("Bob Lee")}));
    }
    void init()
    {
        commondialog_test::clear();
        msgbox_test::clear();
    }

    void badFiles_data()
    {
        QTest::addColumn<QString>("kind");
        // Each word is at once the row's name, the value badFiles() branches on and the file's
        // base name. A new one needs its own branch there, or it is looked up among the hostile
        // kinds.
        for (const char* k : {"missing", "empty", "random bytes", "truncated family", "SQLite without Individual",
                              "Individual without its columns", "folder", "unreadable", "read-only",
                              "open in another program"})
            QTest::newRow(k) << QString::fromLatin1(k);
        // Files that would run something of their own inside the program.
        for (const hostile::Kind& k : hostile::kinds())
            QTest::newRow(k.name) << QString::fromLatin1(k.name);
    }

    // Each is refused with the one message, is left byte for byte as it was, and the
    // window, which had a family open, then shows none and still opens a good file.
    void badFiles()
    {
        QFETCH(QString, kind);
        const QString bad = path(kind + QStringLiteral(".mdb"));
        std::unique_ptr<Database> holder;
        bool needsModes = false;
        if (kind == QLatin1String("empty")) {
            writeBytes(bad, {});
        } else if (kind == QLatin1String("random bytes")) {
            QByteArray b(8192, '\0');
            // The fixed seed yields the same 8192 bytes on every run, so a failure can be
            // repeated. bounded(256) gives 0 to 255.
            QRandomGenerator gen(7);
            for (char& c : b)
                c = static_cast<char>(gen.bounded(256));
            writeBytes(bad, b);
        } else if (kind == QLatin1String("truncated family")) {
            QStringList names;
            // 300 long names make the file many pages long. Cutting it in half then leaves its
            // beginning intact and loses real content, so a look at the start of the file alone
            // would not notice.
            for (int i = 0; i < 300; ++i)
                names << QStringLiteral("Person %1 With A Long Enough Name To Fill Pages").arg(i);
            WriteFamilyFile(bad, family(names));
            QFile f(bad);
            f.resize(f.size() / 2);
        } else if (kind == QLatin1String("SQLite without Individual")) {
            runSql(bad, "CREATE TABLE People(Name TEXT); INSERT INTO People VALUES('Ann Lee');");
        } else if (kind == QLatin1String("Individual without its columns")) {
            // The table has the right name but only two of its columns, so finding the table is
            // not enough to accept the file.
            runSql(bad, "CREATE TABLE Individual(Name TEXT, Sex TEXT); INSERT INTO Individual VALUES('Ann Lee','Female');");
        } else if (kind == QLatin1String("folder")) {
            // A folder that carries a database name. It is no regular file, so the byte
            // comparisons below pass it by and only its existence is checked.
            QDir().mkpath(bad);
        } else if (kind == QLatin1String("unreadable") || kind == QLatin1String("read-only")) {
            WriteFamilyFile(bad, family({QStringLiteral("Cy Lee")}));
            QFile::setPermissions(bad, kind == QLatin1String("unreadable")
                                           ? QFileDevice::Permissions()
                                           : QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
            // File modes do not hold back root, so these two rows depend on FileModesApply taking
            // effect while the file is opened.
            needsModes = true;
        } else if (kind == QLatin1String("open in another program")) {
            WriteFamilyFile(bad, family({QStringLiteral("Cy Lee")}));
            // Keeps the file open from here to the end of the row, in the role of the other
            // program.
            holder = Database::OpenDatabase(bad);
        } else if (kind != QLatin1String("missing")) {
            // What is left are the hostile kinds. "missing" is kept out of this branch because
            // nothing may be written for it.
            QVERIFY(hostile::write(bad, hostile::kind(kind)));
        }
        // Taken before Open so that the "missing" row can show that a failed Open does not create
        // the file.
        const bool existed = QFileInfo::exists(bad);
        const QByteArray before = QFileInfo(bad).isFile() ? bytesOf(bad) : QByteArray();

        MainWindow m;
        // A family is opened first, so that the refusal has something to close; without it,
        // showing no family afterwards would prove nothing.
        m.open(good_);
        QCOMPARE(m.w.tName->text(), QStringLiteral("Ann Lee"));
        msgbox_test::clear();
        {
            // The inner block limits the override to this one Open; it is gone before the file is
            // examined.
            FileModesApply modes;
            if (needsModes && !modes.works())
                QSKIP("running as root and the file-mode override could not be dropped");
            m.open(bad);
        }
        QCOMPARE(prompts(), QStringList{QStringLiteral("Can't open database.")});
        const auto& box = msgbox_test::shown().constFirst();
        QCOMPARE(box.title, QStringLiteral("Lineary"));
        QCOMPARE(box.buttons, MsgButtons::OK);
        QCOMPARE(box.icon, MsgIcon::None);
        QVERIFY(m.showsNoFamily());
        // Neither the good family nor the refused file may stay open. The holder lives in this
        // process and so counts as 1 in its own row.
        QCOMPARE(Workspace0DatabasesCount(), holder ? 1 : 0);
        QCOMPARE(QFileInfo::exists(bad), existed);
        if (QFileInfo(bad).isFile()) {
            // The "unreadable" row took away every permission bit, so the owner gets access back
            // before the bytes are read.
            QFile::setPermissions(bad, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            QCOMPARE(bytesOf(bad), before);
        }
        // Record commands reached anyway (a shortcut, a stray signal) find nothing to act on.
        for (QMenu* menu : {m.w.mnuRecord, m.w.mnuDelete, m.w.mnuReports})
            for (QAction* a : menu->actions())
                if (!a->menu() && !a->isSeparator())
                    a->trigger();
        // Emitting the signal reaches the connected slots even when the button is disabled, which
        // a simulated mouse click would not.
        for (QPushButton* b : {m.w.cIndividual, m.w.cParents, m.w.cSibling, m.w.cSpouse, m.w.cHEdit, m.w.cChild})
            emit b->clicked();
        // Still the single message from the refused Open, so none of the commands above raised
        // another one.
        QCOMPARE(prompts().size(), 1);
        QVERIFY(m.showsNoFamily());

        m.open(good_);
        QCOMPARE(m.w.windowTitle(), good_);
        QCOMPARE(m.shownAndCurrent(), QStringLiteral("Ann Lee"));
        QVERIFY(m.recordControlsEnabled());
    }

    void missingIndexesAreBuiltWithProgress_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("built") << false;
        QTest::newRow("cancelled") << true;
    }

    // An older file without the lookup indexes gets them at Open, under a progress dialog.
    // Cancel leaves no family open, says nothing, and leaves the file as it was.
    void missingIndexesAreBuiltWithProgress()
    {
        QFETCH(bool, cancel);
        const QString file = path(cancel ? QStringLiteral("noindex-cancel.mdb") : QStringLiteral("noindex.mdb"));
        hostile::writeGoodFamily(file);
        QString sql = hostile::dropOwnIndexesSql();
        // The recursive query counts n from 1 to 20000 and adds "Person 1" to "Person 20000", all
        // with Cy Lee as father, which gives the missing indexes plenty of rows to cover.
        sql += QStringLiteral("INSERT INTO Individual (Name, Father) WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r LIMIT 20000) "
                              "SELECT 'Person ' || n, 'Cy Lee' FROM r;");
        QVERIFY(hostile::runSql(file, sql));
        // Read after the indexes are dropped and the rows added, so the cancelled row must come
        // back to this state, still without the indexes.
        const QByteArray before = bytesOf(file);

        MainWindow m;
        msgbox_test::clear();
        bool shown = false;
        // Registered before open(), which does not return until the indexes are built or
        // cancelled, so the handler has to run during that call. If no progress dialog appears,
        // shown stays false and the test fails.
        whenModal<QProgressDialog>([&](QProgressDialog& d) {
            shown = d.isVisible();
            if (cancel)
                d.cancel();
        });
        m.open(file);
        QVERIFY(shown);
        QCOMPARE(prompts(), QStringList());
        if (cancel) {
            QVERIFY(m.showsNoFamily());
            QCOMPARE(bytesOf(file), before);
            // SQLite keeps its rollback journal beside the database under this name. One left
            // behind would mean that the cancelled work was not fully rolled back.
            QVERIFY(!QFile::exists(file + QStringLiteral("-journal")));
        } else {
            QCOMPARE(m.w.windowTitle(), file);
            QCOMPARE(m.shownAndCurrent(), QStringLiteral("Ann Lee"));
            QCOMPARE(Workspace0DatabasesCount(), 1);
        }
        QVERIFY(!qobject_cast<QProgressDialog*>(QApplication::activeModalWidget()));
    }

    void outcomes_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("expectedPrompts");
        QTest::newRow("with records") << QStringList{QStringLiteral("Ann Lee"), QStringLiteral("Bob Lee")} << QStringList{};
        QTest::newRow("empty") << QStringList{}
                               << QStringList{QStringLiteral(
                                      "The database contains no individual records. You can now start to build a new "
                                      "family database by entering a individual record of any family member.")};
    }

    void outcomes()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, expectedPrompts);
        // The row's name goes into the file name, giving "outcome with records.mdb" and "outcome
        // empty.mdb", so the rows do not share a file.
        const QString file = path(QStringLiteral("outcome %1.mdb").arg(QString::fromLatin1(QTest::currentDataTag())));
        WriteFamilyFile(file, family(names));
        MainWindow m;
        // Turned off by hand, so that finding it enabled after Open shows that Open did it.
        m.w.mnuClear->setEnabled(false);
        m.open(file);
        QCOMPARE(prompts(), expectedPrompts);
        QCOMPARE(m.w.windowTitle(), file);
        QVERIFY(m.w.mnuClear->isEnabled());
        if (names.isEmpty()) {
            const auto& box = msgbox_test::shown().constFirst();
            QCOMPARE(box.icon, MsgIcon::Information);
            QCOMPARE(box.title, QStringLiteral("Lineary"));
            QCOMPARE(box.buttons, MsgButtons::OK);
            QVERIFY(m.onlyIndividualEnabled());
        } else {
            QCOMPARE(m.shownAndCurrent(), names.first());
            QVERIFY(m.recordControlsEnabled());
        }
    }

    void cancelKeepsTheFamily()
    {
        MainWindow m;
        m.open(good_);
        // Disabled after the first Open, which had enabled it, so the last check speaks for the
        // cancelled Open alone.
        m.w.mnuClear->setEnabled(false);
        commondialog_test::queueCancel();
        m.w.mnuOpen_Click();
        QVERIFY(prompts().isEmpty());
        QCOMPARE(m.w.windowTitle(), good_);
        QCOMPARE(m.shownAndCurrent(), QStringLiteral("Ann Lee"));
        QVERIFY(m.recordControlsEnabled());
        QVERIFY(m.w.mnuClear->isEnabled()); // every Open that reaches the dialog enables New
    }

    // The dialog's settings, and its file name starting where the last Open or Save as left it.
    void dialogSettingsAndStartingName()
    {
        const QString other = path(QStringLiteral("other.mdb"));
        WriteFamilyFile(other, family({QStringLiteral("Dee Fox")}));
        MainWindow m;
        m.open(good_);
        m.open(other);
        // The name is given without an extension. The next dialog is expected to start at
        // "moved.mdb", so the default extension has been added and the full name remembered.
        commondialog_test::queueFile(path(QStringLiteral("moved")));
        m.w.mnuSave_Click();
        commondialog_test::queueCancel();
        m.w.mnuOpen_Click();
        const auto& shown = commondialog_test::shown();
        // Four dialogs: two Opens, one Save as and the cancelled Open. Each starts with the file
        // chosen in the one before it, the first with none. A wrong count returns here, before the
        // indexing below could run past the end.
        QCOMPARE(shown.size(), 4);
        QCOMPARE(shown[0].startName, QString());
        QCOMPARE(shown[1].startName, good_);
        QCOMPARE(shown[2].startName, other);
        QCOMPARE(shown[3].startName, path(QStringLiteral("moved.mdb")));
        for (const auto& s : shown) {
            QCOMPARE(s.title, s.save ? QStringLiteral("Save Database File") : QStringLiteral("Open Database File"));
            QCOMPARE(s.filter, QStringLiteral("Database files (*.mdb)|*.mdb|All Files (*.*)|*.*|"));
            QCOMPARE(s.filterIndex, 1);
            QCOMPARE(s.defaultExt, QStringLiteral("mdb"));
        }
        // The filter string lists pairs of description and pattern divided by bars. Only the
        // descriptions come out, and the closing bar adds no empty third entry.
        QCOMPARE(CommonDialog::qtFilters(shown[0].filter),
                 (QStringList{QStringLiteral("Database files (*.mdb)"), QStringLiteral("All Files (*.*)")}));
    }

    void guard_data()
    {
        QTest::addColumn<bool>("withIndividual");
        QTest::addColumn<QString>("saveAnswer"); // "" cancels the Save dialog
        QTest::addColumn<QStringList>("expectedDialogs");
        const QString save = QStringLiteral("Save Database File"), open = QStringLiteral("Open Database File");
        QTest::newRow("empty new family: straight to Open") << false << QString() << QStringList{open};
        QTest::newRow("save cancelled: no Open") << true << QString() << QStringList{save};
        // Saving only clears the way: the Open that was asked for goes on afterwards, so two
        // dialogs come in this order.
        QTest::newRow("saved: then Open") << true << QStringLiteral("kept.mdb") << QStringList{save, open};
    }

    void guard()
    {
        QFETCH(bool, withIndividual);
        QFETCH(QString, saveAnswer);
        QFETCH(QStringList, expectedDialogs);
        const QString work = ProgramFile(QStringLiteral("Untitled.mdb"));
        MainWindow m;
        m.w.mnuClear_Click();
        if (withIndividual)
            m.addIndividual(QStringLiteral("Eve Hart"));
        commondialog_test::clear();
        msgbox_test::clear();
        const QString kept = saveAnswer.isEmpty() ? QString() : path(saveAnswer);
        if (withIndividual)
            saveAnswer.isEmpty() ? commondialog_test::queueCancel() : commondialog_test::queueFile(kept);
        // Must be queued after the Save answer, since answers are used in the order the dialogs
        // appear. In the "save cancelled" row it stays unused, because Open never gets to its
        // dialog.
        commondialog_test::queueCancel(); // the Open dialog, when it comes
        m.w.mnuOpen_Click();

        QCOMPARE(dialogTitles(), expectedDialogs);
        if (withIndividual) {
            QCOMPARE(prompts(), QStringList{QStringLiteral("Assign a file name to the family database you just created, please.")});
            const auto& box = msgbox_test::shown().constFirst();
            QCOMPARE(box.title, QStringLiteral("Save Family Database."));
            QCOMPARE(box.buttons, MsgButtons::OK);
            QCOMPARE(box.icon, MsgIcon::None);
        } else {
            QVERIFY(prompts().isEmpty());
        }
        QVERIFY(m.w.SaveAsState.isEmpty());
        // Covers two rows: the empty family, where only the Open dialog was cancelled, and the
        // family with Eve Hart, where the Save dialog was.
        if (kept.isEmpty()) {
            // The new family stays open, shown and in the work file.
            QCOMPARE(m.w.windowTitle(), work);
            QVERIFY(m.st.familyOpen());
            QCOMPARE(m.w.tName->text(), withIndividual ? QStringLiteral("Eve Hart") : QString());
        } else {
            // Moved to its file; the Open dialog, cancelled, leaves no family open.
            QVERIFY(!QFileInfo::exists(work));
            // The save took the family out of the work file, and Eve Hart is now found in
            // kept.mdb. Unlike a named family, it does not stay open when the Open dialog is then
            // cancelled.
            QCOMPARE(ReadNames(kept), QStringList{QStringLiteral("Eve Hart")});
            QVERIFY(m.showsNoFamily());
            QCOMPARE(commondialog_test::shown().last().startName, kept);
        }
    }

    // A file whose name ends in "Untitled.mdb" is taken for the unsaved new family.
    void untitledNameCountsAsTheNewFamily()
    {
        QDir().mkpath(path(QStringLiteral("elsewhere")));
        const QString file = path(QStringLiteral("elsewhere/Untitled.mdb"));
        // The family needs a record, because an empty one with this name would go straight to the
        // Open dialog without the request for a file name.
        WriteFamilyFile(file, family({QStringLiteral("Gus Ray")}));
        MainWindow m;
        m.open(file);
        QCOMPARE(m.w.windowTitle(), file);
        msgbox_test::clear();
        // Answers the Save dialog. Cancelling it calls off the whole Open, so the title still
        // names the same file.
        commondialog_test::queueCancel();
        m.w.mnuOpen_Click();
        QCOMPARE(prompts(), QStringList{QStringLiteral("Assign a file name to the family database you just created, please.")});
        QCOMPARE(m.w.windowTitle(), file);
    }
};

QTEST_MAIN(TestOpen)
#include "tst_open.moc"
