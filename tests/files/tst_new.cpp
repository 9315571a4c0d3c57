// New: the work file made from the template, what New does when it cannot, and how it
// treats an unsaved new family that already holds individuals.
#include "FilesFixture.h"

#include "db/Database.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>

// Runs New from several starting states, each in a program folder of its own, and compares what
// the window shows, what the store has open and what the files on disk hold. A test first prepares
// the files and the family, clears the recorded prompts, queues an answer where a dialog is due,
// and then calls New. The work file's path is worked out anew at each call and can change with the
// folders' permissions, so the failure test keeps the path that was valid when New ran.
class TestNew : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    QuietDialogs quiet_;

    static QString workFile() { return WorkFile(QStringLiteral("Untitled.mdb")); }
    static QString dataDir() { return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation); }
    static QString templateFile() { return ProgramFile(QStringLiteral("Linearytemp.dbf")); }

private slots:
    // Runs once, before the first test, so that dataDir() is settled before a test changes
    // permissions on it.
    void initTestCase() { UsePrivateDataHome(dir_.filePath(QStringLiteral("data-home"))); }
    void init()
    {
        commondialog_test::clear();
        msgbox_test::clear();
    }

    void startsEmpty_data()
    {
        QTest::addColumn<bool>("fromNamedFamily");
        QTest::newRow("fresh start") << false;
        QTest::newRow("a named family open") << true;
    }

    // Whatever the template holds, the new family starts empty; the template and a named
    // family that was open keep what they hold.
    void startsEmpty()
    {
        QFETCH(bool, fromNamedFamily);
        TestProgramDir program;
        // Two records in the template make the test mean something: New must empty its copy,
        // giving a count of 0, while the template itself still lists both names afterwards.
        const QStringList held{QStringLiteral("Tom Old"), QStringLiteral("Una Old")};
        WriteFamilyFile(templateFile(), family(held));
        // The flag becomes 0 or 1 in the name, so the two rows write different files. The file is
        // written in both rows but opened only in the second.
        const QString named = dir_.filePath(QStringLiteral("named %1.mdb").arg(fromNamedFamily));
        WriteFamilyFile(named, family({QStringLiteral("Ann Lee")}));
        MainWindow m;
        if (fromNamedFamily)
            m.open(named);
        msgbox_test::clear();
        m.w.mnuClear_Click();
        QVERIFY(prompts().isEmpty());
        QCOMPARE(m.w.windowTitle(), workFile());
        // "Untitled.mdb" is 12 characters long, so this looks at exactly the file name's ending,
        // the part by which Open recognises an unsaved family.
        QCOMPARE(m.w.windowTitle().right(12), QStringLiteral("Untitled.mdb"));
        QCOMPARE(m.st.rsIndividual->RecordCount(), 0);
        QVERIFY(ReadNames(workFile()).isEmpty());
        QCOMPARE(ReadNames(templateFile()), held);
        QCOMPARE(ReadNames(named), QStringList{QStringLiteral("Ann Lee")});
        // New switches itself off once it has made an empty family; a later Open, even a cancelled
        // one, switches it on again.
        QVERIFY(!m.w.mnuClear->isEnabled());
        QVERIFY(m.onlyIndividualEnabled());
        // Just the work file may be open now. A count of 2 would mean that the named family was
        // never closed.
        QCOMPARE(Workspace0DatabasesCount(), 1);
    }

    void failures_data()
    {
        QTest::addColumn<QString>("problem");
        QTest::addColumn<QString>("fileAtFault"); // "template" or "work file"
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing template") << QStringLiteral("missing template") << QStringLiteral("template")
                                          << QStringLiteral("No such file or directory");
        QTest::newRow("work file in use") << QStringLiteral("work file in use") << QStringLiteral("work file")
                                          << QStringLiteral("is open in another program");
        // A read-only program folder sends the work file to the data folder: both read-only.
        QTest::newRow("program and data folders read-only") << QStringLiteral("program folder read-only")
                                                            << QStringLiteral("work file") << QStringLiteral("Permission denied");
        // An empty fileAtFault marks the case where the copy can be made but not opened, which
        // brings the general message without a path or a reason.
        QTest::newRow("template no family file") << QStringLiteral("template no family file") << QString() << QString();
    }

    // The user learns which file and why; no family is left open, and a family another
    // program keeps in the work file is not touched.
    void failures()
    {
        QFETCH(QString, problem);
        QFETCH(QString, fileAtFault);
        QFETCH(QString, reason);
        TestProgramDir program;
        const QString named = dir_.filePath(QStringLiteral("before.mdb"));
        WriteFamilyFile(named, family({QStringLiteral("Ann Lee")}));
        std::unique_ptr<Database> other;
        // Held by pointer so that it exists only in the read-only row and can be dropped right
        // after New, ahead of the checks.
        std::unique_ptr<FileModesApply> modes;
        if (problem == QLatin1String("missing template")) {
            QFile::remove(templateFile());
        } else if (problem == QLatin1String("work file in use")) {
            WriteFamilyFile(workFile(), family({QStringLiteral("Kim Else")}));
            other = Database::OpenDatabase(workFile());
        } else if (problem == QLatin1String("program folder read-only")) {
            // The folder must exist before its write permission can be taken away. Both folders
            // lose it, since with one still writable New would have a place for the work file.
            QDir().mkpath(dataDir());
            for (const QString& d : {program.path(), dataDir()})
                QFile::setPermissions(d, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
            modes = std::make_unique<FileModesApply>();
            if (!modes->works())
                QSKIP("running as root and the file-mode override could not be dropped");
        } else {
            // WriteOnly truncates, so the template holds nothing but this text. The file is closed
            // at the end of the block, before New copies it.
            QFile f(templateFile());
            f.open(QIODevice::WriteOnly);
            f.write("not a family file");
        }
        const QString work = workFile(); // where New puts it, while the folders are as set above
        const QByteArray workBefore = bytesOf(work);

        MainWindow m;
        // A family is open when New fails, so the later check that the window shows none proves
        // that it was closed and not merely absent.
        m.open(named);
        msgbox_test::clear();
        m.w.mnuClear_Click();
        modes.reset();
        // Write permission has to come back before the temporary folders can be cleared away. If
        // the data folder does not exist, the call just returns false.
        for (const QString& d : {program.path(), dataDir()})
            QFile::setPermissions(d, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

        QCOMPARE(prompts().size(), 1);
        const QString text = prompts().constFirst();
        if (fileAtFault.isEmpty()) {
            QCOMPARE(text, QStringLiteral("Can't open database."));
            QVERIFY(!QFileInfo::exists(workFile()));
        } else {
            QVERIFY2(text.startsWith(QStringLiteral("Can't make a new family database.")), qPrintable(text));
            // Uses the saved path: with the permissions restored, workFile() could now name the
            // program folder, while the message named the place New tried.
            const QString file = fileAtFault == QLatin1String("template") ? templateFile() : work;
            QVERIFY2(text.contains(QDir::toNativeSeparators(file)), qPrintable(text));
            QVERIFY2(text.contains(reason), qPrintable(text));
            QCOMPARE(msgbox_test::shown().constFirst().buttons, MsgButtons::OK);
        }
        QVERIFY(m.showsNoFamily());
        // The other program is played by a Database in this same process, so it is counted too: 1
        // in the "work file in use" row and 0 elsewhere.
        QCOMPARE(Workspace0DatabasesCount(), other ? 1 : 0);
        if (other)
            QCOMPARE(bytesOf(workFile()), workBefore);
        QCOMPARE(ReadNames(named), QStringList{QStringLiteral("Ann Lee")});
        m.w.mnuExit_Click();
        QCOMPARE(m.ended, 1); // nothing open: Exit ends at once
        // The prompts were not cleared after New, so a size still at 1 shows that Exit asked
        // nothing.
        QCOMPARE(prompts().size(), 1);
    }

    void unsavedFamilyWithIndividuals_data()
    {
        QTest::addColumn<QString>("saveAs"); // empty: the Save dialog is cancelled
        QTest::newRow("save cancelled") << QString();
        QTest::newRow("saved") << QStringLiteral("first family.mdb");
    }

    // New asks for a file name first, as Open does; Cancel keeps the family.
    void unsavedFamilyWithIndividuals()
    {
        QFETCH(QString, saveAs);
        TestProgramDir program;
        MainWindow m;
        // The family is still empty when Open is called, so that call goes straight to its dialog
        // without asking for a file name. The individual is added only afterwards.
        m.w.mnuClear_Click();
        commondialog_test::queueCancel(); // an Open dialog cancelled turns New back on
        m.w.mnuOpen_Click();
        m.addIndividual(QStringLiteral("Eve Hart"));
        commondialog_test::clear();
        msgbox_test::clear();
        QVERIFY(m.w.mnuClear->isEnabled());

        const QString target = saveAs.isEmpty() ? QString() : dir_.filePath(saveAs);
        target.isEmpty() ? commondialog_test::queueCancel() : commondialog_test::queueFile(target);
        m.w.mnuClear_Click();

        QCOMPARE(prompts(), QStringList{QStringLiteral("Assign a file name to the family database you just created, please.")});
        QCOMPARE(msgbox_test::shown().constFirst().title, QStringLiteral("Save Family Database."));
        QCOMPARE(dialogTitles(), QStringList{QStringLiteral("Save Database File")});
        QVERIFY(m.w.SaveAsState.isEmpty());
        // Holds for both rows for different reasons: after Cancel the old family is still in the
        // work file, and after a save New has put an empty one at the same path.
        QCOMPARE(m.w.windowTitle(), workFile());
        if (target.isEmpty()) {
            QCOMPARE(ReadNames(workFile()), QStringList{QStringLiteral("Eve Hart")});
            QCOMPARE(m.shownAndCurrent(), QStringLiteral("Eve Hart"));
            QVERIFY(m.w.mnuClear->isEnabled());
        } else {
            QCOMPARE(ReadNames(target), QStringList{QStringLiteral("Eve Hart")});
            QCOMPARE(m.st.rsIndividual->RecordCount(), 0);
            QVERIFY(m.onlyIndividualEnabled());
            QVERIFY(!m.w.mnuClear->isEnabled());
        }
    }

    // An empty unsaved family holds nothing to lose: New replaces it without a word.
    void emptyUnsavedFamilyIsReplaced()
    {
        TestProgramDir program;
        MainWindow m;
        m.w.mnuClear_Click();
        // The slot is called directly because the first New has disabled the menu entry. With no
        // record in the family, neither a message nor a Save dialog may appear.
        m.w.mnuClear_Click();
        QVERIFY(prompts().isEmpty());
        QVERIFY(commondialog_test::shown().isEmpty());
        QVERIFY(m.onlyIndividualEnabled());
    }
};

QTEST_MAIN(TestNew)
#include "tst_new.moc"
