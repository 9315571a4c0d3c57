// Save as: the family moves to the chosen file, the replace question, choosing the open
// file under any spelling, and a copy that cannot be made.
#include "FilesFixture.h"

#include "db/Database.h"

#include <QDir>
#include <QTemporaryDir>

// Drives the window's Save command with queued dialog and message answers, then checks the files
// on disk, the window and the open family. openNamed gives many of the tests their start: a family
// of three open at Bob Lee, the middle record, so that a position lost in the command shows up as
// another name. Answers have to be queued before mnuSave_Click, since the checks follow directly
// on the click. The files lie in one temporary folder that all rows share, and a running number
// keeps their names apart.
class TestSaveAs : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    QuietDialogs quiet_;
    TestProgramDir program_;
    // Qt Test runs all rows on one object, so this goes on counting from row to row and a target
    // from freshName is not a file left by an earlier row. It is raised before use: the first name
    // is family1.mdb.
    int files_ = 0;

    QString path(const QString& name) const { return dir_.filePath(name); }
    QString freshName() { return path(QStringLiteral("family%1.mdb").arg(++files_)); }
    // The order counts, as the lists that ReadNames returns are compared with this one element by
    // element.
    static QStringList lees() { return {QStringLiteral("Ann Lee"), QStringLiteral("Bob Lee"), QStringLiteral("Cy Lee")}; }

    // A named family open with its second individual shown.
    QString openNamed(MainWindow& m)
    {
        const QString file = freshName();
        WriteFamilyFile(file, family(lees()));
        m.open(file);
        // The search is given the record set alone, so the view has to be cleared and filled again
        // for the window to show the individual found.
        FindIndividual(m.w.rs(), QStringLiteral("Bob Lee"));
        ClearRecordView(m.w);
        ShowRecord(m.w);
        // Drops what opening the file recorded, so that counts such as the single dialog title in
        // openFileItself are about the Save command alone.
        commondialog_test::clear();
        msgbox_test::clear();
        return file;
    }

private slots:
    void init()
    {
        // Runs before each row, so that dialogs and messages recorded by a row that stopped at a
        // failed check do not count in the next.
        commondialog_test::clear();
        msgbox_test::clear();
    }

    void moves_data()
    {
        QTest::addColumn<bool>("fromNewFamily");
        QTest::newRow("unsaved new family") << true;
        QTest::newRow("named family") << false;
    }

    // The file is at the new name with every record, the old one is gone, and the
    // individual shown before is shown and current again.
    void moves()
    {
        // Save as is a move here: the source file must be gone afterwards, whether it was a named
        // file or the Untitled.mdb that holds a new family until it is saved.
        QFETCH(bool, fromNewFamily);
        MainWindow m;
        QString source;
        if (fromNewFamily) {
            m.w.mnuClear_Click();
            for (const QString& n : lees())
                m.addIndividual(n);
            FindIndividual(m.w.rs(), QStringLiteral("Bob Lee"));
            ClearRecordView(m.w);
            ShowRecord(m.w);
            source = ProgramFile(QStringLiteral("Untitled.mdb"));
            // The messages are not cleared along with the file dialogs, so the check for no
            // prompts below also covers making the new family and adding its three people.
            commondialog_test::clear();
        } else {
            source = openNamed(m);
        }
        const QString target = freshName();
        commondialog_test::queueFile(target);
        m.w.mnuSave_Click();

        QVERIFY(prompts().isEmpty());
        QCOMPARE(dialogTitles(), QStringList{QStringLiteral("Save Database File")});
        QCOMPARE(ReadNames(target), lees());
        QVERIFY(!QFileInfo::exists(source));
        QCOMPARE(m.w.windowTitle(), target);
        QVERIFY(m.w.mnuClear->isEnabled());
        // NewFileName and SaveAsState must be empty once the command ends, so that nothing of this
        // save is carried into the next one.
        QVERIFY(m.w.NewFileName.isEmpty());
        QVERIFY(m.w.SaveAsState.isEmpty());
        QCOMPARE(m.shownAndCurrent(), QStringLiteral("Bob Lee"));
        QVERIFY(m.recordControlsEnabled());
        // Asks the open database itself, since the title could name the new file while edits still
        // went to the old one.
        QCOMPARE(m.st.dbFamily->path(), target);
    }

    void replaceQuestion_data()
    {
        QTest::addColumn<bool>("secondTimeYes"); // false: the second dialog is cancelled
        QTest::newRow("No, then Yes") << true;
        QTest::newRow("No, then Cancel") << false;
    }

    // The target already holds a family, so the command asks first, and No brings the file dialog
    // back. With Yes the second time there are two dialogs and two questions; with Cancel there
    // are two dialogs and one question, and both files keep their records.
    void replaceQuestion()
    {
        QFETCH(bool, secondTimeYes);
        MainWindow m;
        const QString source = openNamed(m);
        const QString target = freshName();
        WriteFamilyFile(target, family({QStringLiteral("Zed Other")}));
        commondialog_test::queueFile(target);
        msgbox_test::queueAnswer(MsgResult::No);
        if (secondTimeYes) {
            commondialog_test::queueFile(target);
            msgbox_test::queueAnswer(MsgResult::Yes);
        } else {
            commondialog_test::queueCancel();
        }
        m.w.mnuSave_Click();

        const QString question = target + QStringLiteral(" already exists, replace it?");
        QCOMPARE(prompts(), (secondTimeYes ? QStringList{question, question} : QStringList{question}));
        const auto& box = msgbox_test::shown().constFirst();
        QCOMPARE(box.title, QStringLiteral("Save File"));
        QCOMPARE(box.buttons, MsgButtons::YesNo);
        QCOMPARE(box.icon, MsgIcon::Exclamation);
        // The second of the two buttons is No, so pressing Return without reading keeps the
        // existing file.
        QCOMPARE(box.defaultButton, 2);
        const auto& dialogs = commondialog_test::shown();
        QCOMPARE(dialogs.size(), 2);
        QCOMPARE(dialogs[1].startName, source); // the name from before the answered dialog
        if (secondTimeYes) {
            QCOMPARE(ReadNames(target), lees());
            QVERIFY(!QFileInfo::exists(source));
            QCOMPARE(m.w.windowTitle(), target);
        } else {
            QCOMPARE(ReadNames(target), QStringList{QStringLiteral("Zed Other")});
            QCOMPARE(ReadNames(source), lees());
            QCOMPARE(m.w.windowTitle(), source);
            QVERIFY(m.w.SaveAsState.isEmpty());
        }
        QCOMPARE(m.shownAndCurrent(), QStringLiteral("Bob Lee"));
    }

    void openFileItself_data()
    {
        QTest::addColumn<QString>("spelling");
        QTest::addColumn<bool>("sameFile");
        QTest::newRow("exact name") << QStringLiteral("exact") << true;
        QTest::newRow("with ./") << QStringLiteral("dot") << true;
        QTest::newRow("with sub/..") << QStringLiteral("dotdot") << true;
        QTest::newRow("symbolic link") << QStringLiteral("symlink") << true;
        QTest::newRow("hard link") << QStringLiteral("hardlink") << true;
        // This row needs a file system that tells letter cases apart. On one that does not,
        // FAMILY1.MDB would be family1.mdb itself, and the checks for a move would fail.
        QTest::newRow("other letter case is another file here") << QStringLiteral("case") << false;
    }

    // The open file, however it is named, is left as it was with no message; a name that
    // is really another file on this file system gets the family.
    void openFileItself()
    {
        QFETCH(QString, spelling);
        QFETCH(bool, sameFile);
        MainWindow m;
        const QString source = openNamed(m);
        const QFileInfo fi(source);
        QString chosen = source;
        if (spelling == QLatin1String("dot")) {
            // Joined as plain text, so that the detour reaches the command unresolved.
            chosen = fi.absolutePath() + QStringLiteral("/./") + fi.fileName();
        } else if (spelling == QLatin1String("dotdot")) {
            // The folder has to exist: the system walks the path part by part, and sub/.. leads
            // nowhere when there is no sub.
            QDir().mkpath(path(QStringLiteral("sub")));
            chosen = fi.absolutePath() + QStringLiteral("/sub/../") + fi.fileName();
        } else if (spelling == QLatin1String("symlink")) {
            // files_ still has the number openNamed used, so the link to family4.mdb is link4.mdb.
            chosen = path(QStringLiteral("link%1.mdb").arg(files_));
            QVERIFY(QFile::link(source, chosen));
        } else if (spelling == QLatin1String("hardlink")) {
            chosen = path(QStringLiteral("hard%1.mdb").arg(files_));
            // QFile::link makes symbolic links, so a second name for the same file needs the
            // system call, with both names in the file system's encoding. No comparison of paths
            // can tell that the two are one file.
            QCOMPARE(::link(QFile::encodeName(source).constData(), QFile::encodeName(chosen).constData()), 0);
        } else if (spelling == QLatin1String("case")) {
            chosen = fi.absolutePath() + QLatin1Char('/') + fi.fileName().toUpper();
        }
        const QByteArray before = bytesOf(source);
        // A family that is open has this command enabled, so disabling it by hand leaves a mark:
        // if it is still disabled afterwards, the command did not set the window up anew.
        m.w.mnuClear->setEnabled(false);
        commondialog_test::queueFile(chosen);
        msgbox_test::queueAnswer(MsgResult::Yes); // were a replace question asked, it would be answered Yes
        m.w.mnuSave_Click();

        QCOMPARE(dialogTitles().size(), 1);
        QVERIFY(prompts().isEmpty());
        QVERIFY(m.w.SaveAsState.isEmpty());
        QCOMPARE(m.shownAndCurrent(), QStringLiteral("Bob Lee"));
        if (sameFile) {
            QCOMPARE(bytesOf(source), before);
            // The title keeps the spelling the file was opened under, not the one chosen in the
            // dialog.
            QCOMPARE(m.w.windowTitle(), source);
            QVERIFY(!m.w.mnuClear->isEnabled()); // as it was
            QCOMPARE(m.st.dbFamily->path(), source);
        } else {
            QVERIFY(!QFileInfo::exists(source));
            QCOMPARE(ReadNames(chosen), lees());
            QCOMPARE(m.w.windowTitle(), QFileInfo(chosen).absoluteFilePath());
        }
    }

    void copyFails_data()
    {
        QTest::addColumn<QString>("problem");
        QTest::addColumn<QString>("reason");
        QTest::newRow("folder not writable") << QStringLiteral("folder not writable") << QStringLiteral("Permission denied");
        QTest::newRow("a folder of that name") << QStringLiteral("folder of that name") << QStringLiteral("cannot be written");
        QTest::newRow("open in another program") << QStringLiteral("open in another program")
                                                 << QStringLiteral("is open in another program");
    }

    // The user is told which file and why; the family stays open where it was, at the
    // same individual, and neither file is changed.
    void copyFails()
    {
        // Each problem arises at another point: no file can be made in the folder, the name is
        // taken by a folder, or the target is a family held open elsewhere. The state of both
        // files is recorded just before the command and compared after it.
        QFETCH(QString, problem);
        QFETCH(QString, reason);
        MainWindow m;
        const QString source = openNamed(m);
        QString target = freshName();
        std::unique_ptr<Database> other;
        std::unique_ptr<FileModesApply> modes;
        if (problem == QLatin1String("folder not writable")) {
            const QString locked = path(QStringLiteral("locked%1").arg(files_));
            QDir().mkpath(locked);
            // The owner may list and enter the folder but not create a file in it.
            QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
            target = locked + QStringLiteral("/family.mdb");
            // Root is not bound by file modes, so the override must be in force during the save
            // for the write to be refused. It is kept in a pointer so that it lasts beyond this
            // block and ends right after the click.
            modes = std::make_unique<FileModesApply>();
            if (!modes->works())
                QSKIP("running as root and the file-mode override could not be dropped");
        } else if (problem == QLatin1String("folder of that name")) {
            QDir().mkpath(target);
            msgbox_test::queueAnswer(MsgResult::Yes);
        } else {
            WriteFamilyFile(target, family({QStringLiteral("Zed Other")}));
            // A second connection, held to the end of the test, plays the other program.
            other = Database::OpenDatabase(target);
            msgbox_test::queueAnswer(MsgResult::Yes);
        }
        const QByteArray sourceBefore = bytesOf(source);
        // A folder has no bytes to read; the empty value set for it is not compared, as the check
        // below asks for a file again.
        const QByteArray targetBefore = QFileInfo(target).isFile() ? bytesOf(target) : QByteArray();
        const bool targetExisted = QFileInfo::exists(target);
        commondialog_test::queueFile(target);
        m.w.mnuSave_Click();
        modes.reset();

        // The last message is the one to read, since the replace question may come before it when
        // the target exists.
        const QString text = prompts().constLast();
        QVERIFY2(text.startsWith(QStringLiteral("Can't save the family database as %1.").arg(target)), qPrintable(text));
        QVERIFY2(text.contains(reason), qPrintable(text));
        QCOMPARE(msgbox_test::shown().constLast().buttons, MsgButtons::OK);
        QCOMPARE(m.w.windowTitle(), source);
        QVERIFY(m.st.familyOpen());
        QCOMPARE(m.st.dbFamily->path(), source);
        QCOMPARE(m.shownAndCurrent(), QStringLiteral("Bob Lee"));
        QVERIFY(m.recordControlsEnabled());
        QVERIFY(m.w.SaveAsState.isEmpty());
        QVERIFY(m.w.NewFileName.isEmpty());
        QCOMPARE(bytesOf(source), sourceBefore);
        // In the locked folder the target did not exist before, so this also shows that no partly
        // written file is left there.
        QCOMPARE(QFileInfo::exists(target), targetExisted);
        if (QFileInfo(target).isFile())
            QCOMPARE(bytesOf(target), targetBefore);
        // The next Save dialog starts from the open file again, not from the failed name.
        commondialog_test::queueCancel();
        m.w.mnuSave_Click();
        QCOMPARE(commondialog_test::shown().constLast().startName, source);
    }

    void nothingToSave_data()
    {
        QTest::addColumn<bool>("emptyFamilyOpen");
        QTest::addColumn<QStringList>("expectedPrompts");
        QTest::newRow("no family open") << false << QStringList{};
        QTest::newRow("empty family") << true << QStringList{QStringLiteral("There are no individual records in this database.")};
    }

    // No dialog is queued, as the command must end before it asks for a name: silently with no
    // family open, with a message when the family has no records.
    void nothingToSave()
    {
        QFETCH(bool, emptyFamilyOpen);
        QFETCH(QStringList, expectedPrompts);
        MainWindow m;
        if (emptyFamilyOpen)
            m.w.mnuClear_Click();
        m.w.mnuSave_Click();
        QCOMPARE(prompts(), expectedPrompts);
        QVERIFY(commondialog_test::shown().isEmpty());
        if (emptyFamilyOpen) {
            QCOMPARE(msgbox_test::shown().constFirst().title, QStringLiteral("Save Family Database"));
            QCOMPARE(msgbox_test::shown().constFirst().icon, MsgIcon::None);
            QVERIFY(m.onlyIndividualEnabled());
        }
    }

    void cancelChangesNothing()
    {
        MainWindow m;
        const QString source = openNamed(m);
        const QByteArray before = bytesOf(source);
        commondialog_test::queueCancel();
        m.w.mnuSave_Click();
        QVERIFY(prompts().isEmpty());
        QVERIFY(m.w.SaveAsState.isEmpty());
        QCOMPARE(m.w.windowTitle(), source);
        QCOMPARE(bytesOf(source), before);
        QCOMPARE(m.shownAndCurrent(), QStringLiteral("Bob Lee"));
    }
};

// The tests build real windows, so this main function creates a QApplication. The moc output is
// included below because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(TestSaveAs)
#include "tst_saveas.moc"
