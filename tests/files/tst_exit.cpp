// Exit: when it ends the program, what it asks first, and the frame's close request.
#include "FilesFixture.h"

#include "db/Database.h"

#include <QCloseEvent>
#include <QTemporaryDir>

namespace {
// Both texts are compared whole with the recorded prompts, and exit() also uses them to tell which
// box to check, so a change of wording in the program has to be made here too.
const QString kAssign = QStringLiteral("Assign a file name to the family database you just created, please.");
const QString kSure = QStringLiteral("Are you sure to exit Lineary?");
} // namespace

// Each exit row gets a fresh program folder and window, brings the window into a starting state
// with arrange(), queues the answer that state calls for, and runs Exit. The recorded prompts, the
// end count and the files left on disk are then compared. The close button test uses arrange() as
// well. dir_ and files_ carry over from row to row, so file names written there must not collide.
class TestExit : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    QuietDialogs quiet_;
    // Numbers the named families, because dir_ lasts for the whole run and several rows ask for
    // one: the first gets named1.mdb, the next named2.mdb.
    int files_ = 0;

    static QString workFile() { return ProgramFile(QStringLiteral("Untitled.mdb")); }

    // Sets the window up as `situation` says; returns the file the family is in.
    QString arrange(MainWindow& m, const QString& situation)
    {
        // Stays null for "none" and "failed open", which have no family file to report. exit()
        // compares the result only in rows where the program goes on.
        QString file;
        if (situation == QLatin1String("named family")) {
            file = dir_.filePath(QStringLiteral("named%1.mdb").arg(++files_));
            WriteFamilyFile(file, family({QStringLiteral("Ann Lee")}));
            m.open(file);
        } else if (situation == QLatin1String("a family of the user's named MyUntitled.mdb")) {
            // The name ends in "Untitled.mdb" but the file lies in dir_, outside the program
            // folder, so its row expects the plain exit question and not the request for a file
            // name.
            file = dir_.filePath(QStringLiteral("MyUntitled.mdb"));
            WriteFamilyFile(file, family({QStringLiteral("Ann Lee")}));
            m.open(file);
        } else if (situation == QLatin1String("failed open")) {
            m.open(dir_.filePath(QStringLiteral("missing.mdb")));
        } else if (situation.startsWith(QLatin1String("new family"))) {
            // The prefix test catches both new-family situations; only the longer one adds a
            // record, and that record is what makes Exit ask for a file name.
            m.w.mnuClear_Click();
            if (situation == QLatin1String("new family with individuals"))
                m.addIndividual(QStringLiteral("Eve Hart"));
            file = workFile();
        }
        // The setup itself goes through dialogs, so the records are cleared last. Callers must
        // queue their answers after arrange() returns, and prompts() then holds only what Exit
        // asked.
        commondialog_test::clear();
        msgbox_test::clear();
        return file;
    }

private slots:
    // Qt Test calls this before each data row as well, so a row cannot pass or fail on what the
    // row before it left recorded.
    void init()
    {
        commondialog_test::clear();
        msgbox_test::clear();
    }

    void exit_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("answer"); // "Yes", "No", a file name to save as, or "" to cancel the save
        QTest::addColumn<QStringList>("expectedPrompts");
        QTest::addColumn<bool>("ends");
        QTest::newRow("nothing ever opened") << QStringLiteral("none") << QString() << QStringList{} << true;
        QTest::newRow("after a failed open") << QStringLiteral("failed open") << QString() << QStringList{} << true;
        QTest::newRow("right after New") << QStringLiteral("new family") << QString() << QStringList{} << true;
        QTest::newRow("named family, No") << QStringLiteral("named family") << QStringLiteral("No") << QStringList{kSure} << false;
        QTest::newRow("named family, Yes") << QStringLiteral("named family") << QStringLiteral("Yes") << QStringList{kSure} << true;
        // The work file is known by the file the store has open, not by how the caption ends.
        QTest::newRow("MyUntitled.mdb is no work file") << QStringLiteral("a family of the user's named MyUntitled.mdb")
                                                        << QStringLiteral("Yes") << QStringList{kSure} << true;
        QTest::newRow("new family saved") << QStringLiteral("new family with individuals") << QStringLiteral("saved.mdb")
                                          << QStringList{kAssign} << true;
        QTest::newRow("new family, save cancelled") << QStringLiteral("new family with individuals") << QString()
                                                    << QStringList{kAssign} << false;
    }

    void exit()
    {
        QFETCH(QString, situation);
        QFETCH(QString, answer);
        QFETCH(QStringList, expectedPrompts);
        QFETCH(bool, ends);
        // Declared before the window so that it is destroyed after it.
        TestProgramDir program;
        MainWindow m;
        const QString file = arrange(m, situation);
        const bool saving = situation == QLatin1String("new family with individuals");
        // Non-null only in the row that really saves: "saved.mdb" becomes a path in dir_. The
        // cancelled row leaves it null, and the checks below go by that.
        const QString target = saving && !answer.isEmpty() ? dir_.filePath(answer) : QString();
        if (saving)
            target.isEmpty() ? commondialog_test::queueCancel() : commondialog_test::queueFile(target);
        else if (!answer.isEmpty())
            msgbox_test::queueAnswer(answer == QLatin1String("Yes") ? MsgResult::Yes : MsgResult::No);
        m.w.mnuExit_Click();

        QCOMPARE(prompts(), expectedPrompts);
        // Compared as a count, so a program ended twice fails here just as one that never ended.
        QCOMPARE(m.ended, ends ? 1 : 0);
        if (prompts().contains(kSure)) {
            const auto& box = msgbox_test::shown().constFirst();
            QCOMPARE(box.title, QStringLiteral("Confirmation of Exit"));
            QCOMPARE(box.buttons, MsgButtons::YesNo);
            QCOMPARE(box.icon, MsgIcon::Exclamation);
            QCOMPARE(box.defaultButton, 1);
        }
        if (prompts().contains(kAssign))
            QCOMPARE(msgbox_test::shown().constFirst().title, QStringLiteral("Save Family Database."));
        // Ending must close the store and leave no work file. In the saved row that means Eve Hart
        // is found in saved.mdb only, her family having left the program folder.
        if (ends) {
            QCOMPARE(Workspace0DatabasesCount(), 0);
            QVERIFY(!m.st.familyOpen());
            QVERIFY(!QFileInfo::exists(workFile()));
            if (!target.isEmpty())
                QCOMPARE(ReadNames(target), QStringList{QStringLiteral("Eve Hart")});
            return;
        }
        // The program goes on with the family open and shown.
        QCOMPARE(m.w.windowTitle(), file);
        QVERIFY(m.st.familyOpen());
        QVERIFY(!m.w.tName->text().isEmpty());
        QCOMPARE(m.shownAndCurrent(), m.w.tName->text());
        QVERIFY(m.w.SaveAsState.isEmpty());
        if (saving) {
            // A second Exit asks for the file name again.
            msgbox_test::clear();
            commondialog_test::queueCancel();
            m.w.mnuExit_Click();
            QCOMPARE(prompts(), QStringList{kAssign});
            QCOMPARE(m.ended, 0);
        }
    }

    // The empty work file of a new family another Lineary keeps in the same program folder
    // is not deleted by this one's Exit.
    void workFileOfAnotherProgramStays()
    {
        TestProgramDir program;
        MainWindow m;
        // The open family is empty and its name has the work file's ending, while the real work
        // file path holds Kim Else's family. Exit has to tell the two apart by more than the name.
        const QString mine = dir_.filePath(QStringLiteral("elsewhere Untitled.mdb"));
        WriteFamilyFile(mine, {});
        m.open(mine);
        WriteFamilyFile(workFile(), family({QStringLiteral("Kim Else")}));
        // Not read again; it keeps the work file open until the test returns, as another running
        // program would.
        auto other = Database::OpenDatabase(workFile());
        m.w.mnuExit_Click();
        QCOMPARE(m.ended, 1);
        QCOMPARE(ReadNames(workFile()), QStringList{QStringLiteral("Kim Else")});
        QVERIFY(QFileInfo::exists(mine));
    }

    void closeRequest_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("ends");
        QTest::newRow("No keeps the window") << QStringLiteral("No") << false;
        QTest::newRow("Yes ends") << QStringLiteral("Yes") << true;
    }

    // The frame's close button runs Exit; the window closes only when Exit ends the program.
    void closeRequest()
    {
        QFETCH(QString, answer);
        QFETCH(bool, ends);
        TestProgramDir program;
        MainWindow m;
        arrange(m, QStringLiteral("named family"));
        msgbox_test::queueAnswer(answer == QLatin1String("Yes") ? MsgResult::Yes : MsgResult::No);
        // close() sends the window a close event, so the question comes up inside this call and
        // its answer must already be queued. With "No" the event is refused and the window stays
        // visible.
        m.w.close();
        QCOMPARE(prompts(), QStringList{kSure});
        QCOMPARE(m.ended, ends ? 1 : 0);
        QCOMPARE(m.st.familyOpen(), !ends);
        if (!ends)
            QVERIFY(m.w.isVisible());
    }
};

QTEST_MAIN(TestExit)
#include "tst_exit.moc"
