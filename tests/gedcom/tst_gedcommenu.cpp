// The GEDCOM commands of the main window: their place in the menu, Import GEDCOM with its
// dialogs, progress, cancel and report, and Export GEDCOM with the version choice.
#include "mainview/Module1.h"
#include "app/frmGedcomReport.h"
#include "app/frmGedcomVersion.h"
#include "app/frmMain.h"
#include "db/NameLookups.h"
#include "platform/CommonDialog.h"
#include "platform/MsgBox.h"
#include "reports/ReportDataFile.h"
#include "tests/gedcom/GedcomChecker.h"
#include "tests/gedcom/GedcomTestFiles.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

using namespace gedcomtest;

// Calls the main window's import and export handlers directly and checks what they leave on disk,
// in the window and in the records of the dialogs shown. File dialogs and message boxes take their
// answers from queues that a test fills beforehand, in the order the command will ask; the report,
// progress and version dialogs are handled by callbacks armed with whenModal before the handler is
// called. Those queues and records are shared by the tests, so init() empties them first. The
// folder dir_ is shared too, so tests that use it pick different file names, while the data-driven
// ones make a folder for each row.
class TestGedcomMenu : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    QuietDialogs quiet_;

    // Callers declare the AppState before the window they get here, so the window is destroyed
    // first and does not outlive the state it was built on.
    std::unique_ptr<frmMain> window(AppState& st)
    {
        auto w = std::make_unique<frmMain>(st);
        w->show();
        w->activateWindow();
        // Only a warning: a desktop that never activates the window does not fail the test at this
        // point.
        if (!QTest::qWaitForWindowActive(w.get()))
            qWarning("main window did not become active");
        return w;
    }

private slots:
    // Qt Test runs this before each test function and before each data row. An answer left in a
    // queue would otherwise be taken by the next test's first dialog, and old entries would spoil
    // the counts.
    void init()
    {
        msgbox_test::clear();
        commondialog_test::clear();
    }

    // Turns the File menu into strings of text and shortcut, with "-" for a separator, so that
    // order, separators and keys are compared in one go.
    void menuPlaceAndShortcuts()
    {
        AppState st;
        frmMain w(st);
        QStringList got;
        for (QAction* a : w.mnuFile->actions())
            got << (a->isSeparator() ? QStringLiteral("-") : a->text() + QLatin1Char('|') + a->shortcut().toString());
        const qsizetype save = got.indexOf(QStringLiteral("&Save as|Ctrl+S"));
        QVERIFY(save >= 0);
        // Nine entries counted from Save as. mid() returns fewer when the menu ends early, so a
        // missing entry fails the comparison rather than reading past the end.
        QCOMPARE(got.mid(save, 9), (QStringList{QStringLiteral("&Save as|Ctrl+S"), QStringLiteral("-"), QStringLiteral("&Import GEDCOM...|Ctrl+I"),
                                                QStringLiteral("-"), QStringLiteral("Export &GEDCOM...|Ctrl+G"), QStringLiteral("-"),
                                                QStringLiteral("&Check and repair...|Ctrl+R"), QStringLiteral("-"), QStringLiteral("&Exit|Ctrl+E")}));
        // Maps each shortcut to the text of the first action found with it. Qt treats a key shared
        // by two active actions as ambiguous and triggers neither, so a clash would silence both
        // commands.
        QHash<QString, QString> owner;
        // findChildren searches the whole object tree, so actions owned by submenus and other
        // child widgets are checked as well as those of the File menu.
        for (QAction* a : w.findChildren<QAction*>()) {
            const QString key = a->shortcut().toString();
            if (key.isEmpty())
                continue;
            QVERIFY2(!owner.contains(key), qPrintable(key + QStringLiteral(": ") + owner.value(key) + QStringLiteral(" and ") + a->text()));
            owner.insert(key, a->text());
        }
    }

    // The new family opens as Open opens one, and the report tells what happened.
    void importOpensTheNewFamily()
    {
        AppState st;
        auto w = window(st);
        const QString ged = dir_.filePath(QStringLiteral("small.ged")), mdb = dir_.filePath(QStringLiteral("small.mdb"));
        // Each record feeds a check below: I1 and I3 have the same name, so the second is stored
        // as "Ann (2) Berg", and ABT 1900 is the one date that is no exact day.
        writeAll(ged, file551(QStringLiteral("0 @I1@ INDI\n1 NAME Ann /Berg/\n1 BIRT\n2 DATE ABT 1900\n1 FAMS @F1@\n"
                                             "0 @I2@ INDI\n1 NAME Bo /Berg/\n1 FAMS @F1@\n0 @I3@ INDI\n1 NAME Ann /Berg/\n"
                                             "0 @F1@ FAM\n1 HUSB @I2@\n1 WIFE @I1@")));
        // The order matters: the first answer is the GEDCOM file to read, the second the family
        // file to create.
        commondialog_test::queueFile(ged);
        commondialog_test::queueFile(mdb);
        QString report;
        // The text is copied before OK is clicked, while the dialog is certain to exist; the
        // checks on it run after the import has returned.
        whenModal<frmGedcomReport>([&](frmGedcomReport& d) {
            report = d.tReport->toPlainText();
            d.cOK->click();
        });
        w->mnuImportGedcom_Click();
        const auto& dialogs = commondialog_test::shown();
        QCOMPARE(dialogs.size(), 2);
        QVERIFY(!dialogs[0].save);
        QCOMPARE(dialogs[0].title, QStringLiteral("Import GEDCOM"));
        QVERIFY(dialogs[1].save);
        QCOMPARE(dialogs[1].title, QStringLiteral("New Family File"));
        QCOMPARE(dialogs[1].startName, mdb); // the GEDCOM file's name with .mdb
        QCOMPARE(w->windowTitle(), mdb);
        // The window shows a record at once, here the first person of the file, and the record
        // controls and menu are usable.
        QCOMPARE(w->tName->text(), QStringLiteral("Ann Berg"));
        QVERIFY(w->cIndividual->isEnabled());
        QVERIFY(w->mnuRecord->menuAction()->isEnabled());
        QVERIFY2(report.startsWith(QStringLiteral("Imported 3 people")), qPrintable(report));
        QVERIFY2(report.contains(QStringLiteral("@I3@ Ann Berg -> Ann (2) Berg")), qPrintable(report));
        QVERIFY2(report.contains(QStringLiteral("1 dates that are no exact day")), qPrintable(report));
        // Both people called Ann Berg are there as records of their own; neither was dropped or
        // merged.
        QCOMPARE(ReadNames(mdb).size(), 3);
    }

    void cancelledImportLeavesNothing()
    {
        AppState st;
        auto w = window(st);
        const QString before = dir_.filePath(QStringLiteral("open.mdb"));
        // A family is opened first so that the test can tell whether a cancelled import disturbs
        // it. The title is set by hand to give the last checks a known value.
        WriteFamilyFile(before, {FixtureRecord{{QStringLiteral("Name"), QStringLiteral("Still Here")}}});
        QVERIFY(w->OpenDB(before));
        w->setWindowTitle(before);
        const QString mdb = dir_.filePath(QStringLiteral("cancelled.mdb"));
        commondialog_test::queueFile(fixture(QStringLiteral("samples/pres2020.ged")));
        commondialog_test::queueFile(mdb);
        bool sawProgress = false;
        whenModal<QProgressDialog>([&](QProgressDialog& d) {
            sawProgress = true;
            d.cancel();
        });
        w->mnuImportGedcom_Click();
        // Shows that the import was really under way when it was cancelled, and did not stop
        // earlier for some other reason.
        QVERIFY(sawProgress);
        QVERIFY(!QFileInfo::exists(mdb));
        // Looks for a working file left beside the target under a hidden name. Names with a
        // leading dot are hidden on Unix, and entryList leaves them out unless QDir::Hidden is
        // given.
        QVERIFY(QDir(dir_.path()).entryList({QStringLiteral(".cancelled*")}, QDir::Files | QDir::Hidden).isEmpty());
        // Cancelling is the user's own choice, so it is not reported as an error.
        QVERIFY(msgbox_test::shown().isEmpty());
        QCOMPARE(w->windowTitle(), before); // the open family stays open
        QVERIFY(st.familyOpen());
    }

    // As before Open: the unsaved new family is given a file name first, or nothing happens.
    void importKeepsTheUnsavedNewFamily()
    {
        TestProgramDir program;
        AppState st;
        auto w = window(st);
        w->mnuClear_Click();
        QVERIFY(w->windowTitle().endsWith(QStringLiteral("Untitled.mdb")));
        w->rs().AddNew();
        w->rs().setField(QStringLiteral("Name"), QStringLiteral("New Person"));
        w->rs().Update();
        // Drops whatever making the new family may have recorded or left queued, so the counts
        // below cover the import command alone.
        msgbox_test::clear();
        commondialog_test::clear();
        commondialog_test::queueCancel(); // the Save as dialog
        w->mnuImportGedcom_Click();
        QCOMPARE(msgbox_test::shown().size(), 1);
        QCOMPARE(msgbox_test::shown()[0].prompt, QStringLiteral("Assign a file name to the family database you just created, please."));
        QCOMPARE(commondialog_test::shown().size(), 1); // only Save as: no GEDCOM file was asked for
        QVERIFY(commondialog_test::shown()[0].save);
        QVERIFY(w->windowTitle().endsWith(QStringLiteral("Untitled.mdb")));
        QVERIFY(st.familyOpen());
    }

    // A file whose first line is no GEDCOM line ends in one message box, and no family file is
    // left under the chosen name.
    void importFailureIsReported()
    {
        AppState st;
        auto w = window(st);
        const QString ged = dir_.filePath(QStringLiteral("letter.ged"));
        writeAll(ged, "Dear John,\n");
        commondialog_test::queueFile(ged);
        commondialog_test::queueFile(dir_.filePath(QStringLiteral("letter.mdb")));
        w->mnuImportGedcom_Click();
        QCOMPARE(msgbox_test::shown().size(), 1);
        QVERIFY(msgbox_test::shown()[0].prompt.contains(QStringLiteral("no GEDCOM file")));
        QCOMPARE(msgbox_test::shown()[0].title, QStringLiteral("Lineary"));
        QVERIFY(!QFileInfo::exists(dir_.filePath(QStringLiteral("letter.mdb"))));
    }

    void exportAsksVersionAndName()
    {
        AppState st;
        auto w = window(st);
        const QString mdb = dir_.filePath(QStringLiteral("exp.mdb")), ged = dir_.filePath(QStringLiteral("exp.ged"));
        WriteFamilyFile(mdb, {FixtureRecord{{QStringLiteral("Name"), QStringLiteral("Eva Lind")}, {QStringLiteral("Sex"), QStringLiteral("Female")}}});
        QVERIFY(w->OpenDB(mdb));
        commondialog_test::queueFile(ged);
        bool defaultWas551 = false;
        // The preselected version and default button are read before the callback changes the
        // choice to 7.0.
        whenModal<frmGedcomVersion>([&](frmGedcomVersion& d) {
            defaultWas551 = d.optV551->isChecked() && d.cOK->isDefault();
            d.optV70->setChecked(true);
            d.cOK->click();
        });
        w->mnuExportGedcom_Click();
        QVERIFY(defaultWas551);
        QCOMPARE(commondialog_test::shown().size(), 1);
        QCOMPARE(commondialog_test::shown()[0].title, QStringLiteral("Export GEDCOM"));
        // The suggested name is the open family's with the other ending: exp.mdb gives exp.ged.
        QCOMPARE(commondialog_test::shown()[0].startName, ged);
        const QByteArray out = readAll(ged);
        // The second argument asks for the 7.0 rules, matching the version chosen in the dialog.
        QVERIFY(checker::checkGedcom(out, true).isEmpty());
        QVERIFY(out.contains("1 NAME Eva /Lind/"));
        QCOMPARE(msgbox_test::shown().size(), 1);
        QVERIFY(msgbox_test::shown()[0].prompt.startsWith(QStringLiteral("Exported 1 people")));

        // Cancel in the version dialog writes nothing and asks no file name.
        QFile::remove(ged);
        // Forgets the first export's dialog, so that an empty list proves the second export asked
        // for no name.
        commondialog_test::clear();
        whenModal<frmGedcomVersion>([](frmGedcomVersion& d) { d.cCancel->click(); });
        w->mnuExportGedcom_Click();
        QVERIFY(commondialog_test::shown().isEmpty());
        QVERIFY(!QFileInfo::exists(ged));
    }

    // A file that exists is replaced only when the user says so; No brings the dialog back.
    void gedcomCommandsAskBeforeReplacing_data()
    {
        QTest::addColumn<bool>("import");
        QTest::addColumn<bool>("replace");
        QTest::newRow("import, No then Cancel") << true << false;
        QTest::newRow("import, Yes") << true << true;
        QTest::newRow("export, No then Cancel") << false << false;
        QTest::newRow("export, Yes") << false << true;
    }

    // One body serves four rows. With Yes the target must have new content; with No the file
    // dialog returns, is cancelled, and the target must be byte for byte as before.
    void gedcomCommandsAskBeforeReplacing()
    {
        QFETCH(bool, import);
        QFETCH(bool, replace);
        AppState st;
        auto w = window(st);
        QTemporaryDir dir;
        const QString open = dir.filePath(QStringLiteral("Open.mdb")), ged = dir.filePath(QStringLiteral("Smith.ged"));
        // The target exists in every row: an import gets an old Smith.mdb written below, and an
        // export aims at the Smith.ged that is written anyway.
        const QString target = import ? dir.filePath(QStringLiteral("Smith.mdb")) : ged;
        WriteFamilyFile(open, {FixtureRecord{{QStringLiteral("Name"), QStringLiteral("Open Person")}}});
        writeAll(ged, file551(QStringLiteral("0 @I1@ INDI\n1 NAME Ged /Smith/")));
        if (import)
            WriteFamilyFile(target, {FixtureRecord{{QStringLiteral("Name"), QStringLiteral("Old Smith")}}});
        const QByteArray before = readAll(target);
        QVERIFY(w->OpenDB(open));
        w->setWindowTitle(open);
        if (import)
            commondialog_test::queueFile(ged);
        commondialog_test::queueFile(target);
        msgbox_test::queueAnswer(replace ? MsgResult::Yes : MsgResult::No);
        // After No the command asks for a name again, so it needs one more answer; cancelling ends
        // it there.
        if (!replace)
            commondialog_test::queueCancel();
        if (import)
            whenModal<frmGedcomReport>([](frmGedcomReport& d) { d.cOK->click(); });
        else
            whenModal<frmGedcomVersion>([](frmGedcomVersion& d) { d.cOK->click(); });
        if (import)
            w->mnuImportGedcom_Click();
        else
            w->mnuExportGedcom_Click();

        // Only the first message is looked at and the number is not compared, because a completed
        // export adds a message of its own.
        const auto& question = msgbox_test::shown().at(0);
        QCOMPARE(question.prompt, target + QStringLiteral(" already exists, replace it?"));
        QCOMPARE(question.title, QStringLiteral("Save File"));
        QCOMPARE(question.buttons, MsgButtons::YesNo);
        QCOMPARE(question.icon, MsgIcon::Exclamation);
        // Button 2 of Yes and No is No, so pressing Enter without reading keeps the existing file.
        QCOMPARE(question.defaultButton, 2);
        const auto& dialogs = commondialog_test::shown();
        if (replace) {
            QVERIFY(readAll(target) != before);
            // The list holds Ged Smith alone: the old family was replaced, and Old Smith was not
            // kept beside the new person.
            if (import)
                QCOMPARE(ReadNames(target), QStringList{QStringLiteral("Ged Smith")});
            else
                QVERIFY(readAll(target).contains("1 NAME Open /Person/"));
        } else {
            // An import shows three dialogs, for the GEDCOM file, the target and the target again;
            // an export shows two, having no file to ask for first.
            QCOMPARE(dialogs.size(), import ? 3 : 2);
            // The repeated dialog starts from the same suggestion as the one before it.
            QCOMPARE(dialogs.last().startName, dialogs.at(dialogs.size() - 2).startName);
            QCOMPARE(readAll(target), before);
            QCOMPARE(w->windowTitle(), open);
            QVERIFY(st.familyOpen());
        }
    }

    // Neither command writes over what it reads or over the family that is open, also not
    // through a link; the refusal names the file and the dialog comes back.
    void gedcomCommandsRefuseTheirOwnFiles_data()
    {
        QTest::addColumn<bool>("import");
        QTest::addColumn<QString>("chosen");
        // Starts with a blank because the test puts the full path of the chosen file in front of
        // it to get the whole message.
        QTest::addColumn<QString>("why");
        QTest::newRow("import onto its GEDCOM file") << true << QStringLiteral("Smith.ged")
                                                     << QStringLiteral(" is the GEDCOM file itself; choose another name for the family file.");
        QTest::newRow("import onto the open family") << true << QStringLiteral("Open.mdb")
                                                     << QStringLiteral(" is the family that is open; choose another name for the new family.");
        QTest::newRow("export onto the open family") << false << QStringLiteral("Open.mdb")
                                                     << QStringLiteral(" is the family file itself; choose another name for the GEDCOM file.");
        QTest::newRow("export onto a link to the open family") << false << QStringLiteral("link.ged")
                                                               << QStringLiteral(" is the family file itself; choose another name for the GEDCOM file.");
        QTest::newRow("export onto a hard link to the open family") << false << QStringLiteral("hard.ged")
                                                                    << QStringLiteral(" is the family file itself; choose another name for the GEDCOM file.");
    }

    void gedcomCommandsRefuseTheirOwnFiles()
    {
        QFETCH(bool, import);
        QFETCH(QString, chosen);
        QFETCH(QString, why);
        AppState st;
        auto w = window(st);
        QTemporaryDir dir;
        const QString open = dir.filePath(QStringLiteral("Open.mdb")), ged = dir.filePath(QStringLiteral("Smith.ged"));
        WriteFamilyFile(open, {FixtureRecord{{QStringLiteral("Name"), QStringLiteral("Open Person")}}});
        writeAll(ged, file551(QStringLiteral("0 @I1@ INDI\n1 NAME Ged /Smith/")));
        QVERIFY(QFile::link(open, dir.filePath(QStringLiteral("link.ged"))));
        // QFile::link makes a symbolic link on Unix, so the hard link needs the system call. A
        // hard link has no target to resolve: both paths are equal names of one file, and
        // comparing resolved paths would not reveal it.
        QVERIFY(::link(QFile::encodeName(open).constData(), QFile::encodeName(dir.filePath(QStringLiteral("hard.ged"))).constData()) == 0);
        const QByteArray gedBefore = readAll(ged);
        QVERIFY(w->OpenDB(open));
        w->setWindowTitle(open);
        if (import)
            commondialog_test::queueFile(ged);
        commondialog_test::queueFile(dir.filePath(chosen));
        // A refusal brings the file dialog back, which needs this second answer to end the
        // command.
        commondialog_test::queueCancel();
        if (!import)
            whenModal<frmGedcomVersion>([](frmGedcomVersion& d) { d.cOK->click(); });
        if (import)
            w->mnuImportGedcom_Click();
        else
            w->mnuExportGedcom_Click();

        QCOMPARE(msgbox_test::shown().size(), 1); // the refusal, and no replace question
        QCOMPARE(msgbox_test::shown()[0].prompt, dir.filePath(chosen) + why);
        QCOMPARE(commondialog_test::shown().size(), import ? 3 : 2);
        QCOMPARE(readAll(ged), gedBefore);
        // An edit goes further than checking a flag: it needs a recordset that still works on the
        // family file.
        w->rs().Edit(); // the family is still open, whole, and takes edits
        w->rs().setField(QStringLiteral("Remark"), QStringLiteral("still works"));
        w->rs().Update();
        QVERIFY(st.familyOpen());
        QCOMPARE(w->windowTitle(), open);
    }

    // The reports read the family the store has open, whatever the GEDCOM commands chose
    // in their own file dialog.
    void reportsReadTheOpenFamilyAfterGedcomCommands()
    {
        AppState st;
        auto w = window(st);
        QTemporaryDir dir;
        const QString open = dir.filePath(QStringLiteral("Open.mdb")), ged = dir.filePath(QStringLiteral("Other.ged"));
        WriteFamilyFile(open, {FixtureRecord{{QStringLiteral("Name"), QStringLiteral("Open Person")}}});
        // A family file beside Other.ged with the same base name: a report path derived from the
        // chosen GEDCOM file would find a real file holding the wrong people.
        WriteFamilyFile(dir.filePath(QStringLiteral("Other.mdb")), {FixtureRecord{{QStringLiteral("Name"), QStringLiteral("Someone Else")}}});
        writeAll(ged, file551(QStringLiteral("0 @I1@ INDI\n1 NAME Ged /Other/")));
        w->CMDialog1.FileName = open; // as Open leaves it
        QVERIFY(w->OpenDB(open));
        w->setWindowTitle(open);

        commondialog_test::queueFile(dir.filePath(QStringLiteral("Open.ged")));
        whenModal<frmGedcomVersion>([](frmGedcomVersion& d) { d.cOK->click(); });
        w->mnuExportGedcom_Click();
        // Makes sure the export ran to its end, so the path check after it means something.
        QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("Open.ged"))));
        QCOMPARE(ReportDataFile(*w), open);

        commondialog_test::queueFile(ged);
        // The import stops after a GEDCOM file was chosen but before a new family exists, so the
        // open family must still be the one reported on.
        commondialog_test::queueCancel(); // the new family file's dialog
        w->mnuImportGedcom_Click();
        QCOMPARE(ReportDataFile(*w), open);
        QCOMPARE(w->CMDialog1.FileName, open);
        QCOMPARE(w->windowTitle(), open);
    }

    // The guard moved the unsaved new family to a file of its own, which closed it; a
    // cancelled GEDCOM dialog then leaves the window showing no family.
    void importAfterTheGuardMovedTheNewFamily()
    {
        TestProgramDir program;
        AppState st;
        auto w = window(st);
        w->mnuClear_Click();
        w->rs().AddNew();
        w->rs().setField(QStringLiteral("Name"), QStringLiteral("New Person"));
        w->rs().Update();
        // Puts the new person on screen and enables the controls, so that the empty name and
        // disabled button checked at the end are a real change.
        QVERIFY(FindIndividual(w->rs(), QStringLiteral("New Person")));
        ShowRecord(*w);
        EnableRecordControls(*w);
        QTemporaryDir dir;
        const QString saved = dir.filePath(QStringLiteral("Saved.mdb"));
        msgbox_test::clear();
        commondialog_test::clear();
        commondialog_test::queueFile(saved); // Save as
        commondialog_test::queueCancel();    // the GEDCOM file
        w->mnuImportGedcom_Click();
        // The person entered before the import is in the file the guard saved, although the import
        // itself was cancelled.
        QCOMPARE(ReadNames(saved), QStringList{QStringLiteral("New Person")});
        QVERIFY(!st.familyOpen());
        QCOMPARE(w->windowTitle(), QStringLiteral("Lineary"));
        QVERIFY(w->tName->text().isEmpty());
        QVERIFY(!w->cParents->isEnabled());
    }

    void exportNeedsAnOpenFamily()
    {
        AppState st;
        frmMain w(st);
        // popup() returns at once, unlike exec(), and opening the menu emits aboutToShow, the
        // point where a menu can bring its commands up to date.
        w.mnuFile->popup(QPoint(0, 0)); // the menu shows the command disabled
        QVERIFY(!w.mnuExportGedcom->isEnabled());
        w.mnuFile->hide();
        // A direct call bypasses the disabled menu entry, so this tests the handler's own check
        // for an open family.
        w.mnuExportGedcom_Click();
        QCOMPARE(msgbox_test::shown().size(), 1);
        QVERIFY(msgbox_test::shown()[0].prompt.startsWith(QStringLiteral("Open a family database first")));
    }
};

// The class is defined in a .cpp file, so the moc output has to be included after it; without that
// the code behind Q_OBJECT would be missing at link time.
QTEST_MAIN(TestGedcomMenu)
#include "tst_gedcommenu.moc"
