// `lineary FILE.mdb`: the family named on the command line is open when the window shows,
// as after the Open command's dialog; a file that cannot be opened gives the Open command's
// message and leaves no family open.
#include "FilesFixture.h"

#include "app/OpenAtStart.h"

#include <QDir>
#include <QTemporaryDir>

class TestOpenAtStart : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    QuietDialogs quiet_;

private slots:
    void init()
    {
        commondialog_test::clear();
        msgbox_test::clear();
    }

    void opens_data()
    {
        QTest::addColumn<QString>("argument"); // relative to the test's folder when not absolute
        QTest::addColumn<QString>("shown");    // the individual shown; empty for an empty family
        QTest::newRow("full path") << dir_.filePath(QStringLiteral("family.mdb")) << QStringLiteral("Ann Lee");
        QTest::newRow("relative path") << QStringLiteral("family.mdb") << QStringLiteral("Ann Lee");
        QTest::newRow("path with blanks") << dir_.filePath(QStringLiteral("my family.mdb")) << QStringLiteral("Ann Lee");
        QTest::newRow("empty family") << dir_.filePath(QStringLiteral("empty.mdb")) << QString();
    }

    void opens()
    {
        QFETCH(QString, argument);
        QFETCH(QString, shown);
        const QString file = QDir(dir_.path()).absoluteFilePath(argument);
        WriteFamilyFile(file, shown.isEmpty() ? QList<FixtureRecord>{} : family({shown, QStringLiteral("Bob Lee")}));
        const QString before = QDir::currentPath();
        QDir::setCurrent(dir_.path());
        MainWindow m;
        OpenFamilyFromArguments(m.w, {QStringLiteral("lineary"), argument});
        QDir::setCurrent(before);

        QCOMPARE(m.w.windowTitle(), file);
        QCOMPARE(m.st.familyPath(), file);
        QVERIFY(m.w.mnuClear->isEnabled());
        if (shown.isEmpty()) {
            QCOMPARE(prompts().size(), 1);
            QVERIFY(prompts().constFirst().startsWith(QStringLiteral("The database contains no individual records.")));
            QVERIFY(m.onlyIndividualEnabled());
        } else {
            QVERIFY2(prompts().isEmpty(), qPrintable(prompts().join(QLatin1Char('\n'))));
            QCOMPARE(m.shownAndCurrent(), shown);
            QVERIFY(m.recordControlsEnabled());
        }
        // The Open dialog starts with the file, as after choosing it there.
        commondialog_test::queueCancel();
        m.w.mnuOpen_Click();
        QCOMPARE(commondialog_test::shown().constLast().startName, file);
        QCOMPARE(m.w.windowTitle(), file);
    }

    void failures_data()
    {
        QTest::addColumn<QByteArray>("bytes"); // written to the file; "<none>": no such file
        QTest::newRow("no such file") << QByteArray("<none>");
        QTest::newRow("not a family file") << QByteArray("GEDCOM, not SQLite");
        QTest::newRow("empty file") << QByteArray();
    }

    // The Open command's message, and the program starts with no family; the file is untouched.
    void failures()
    {
        QFETCH(QByteArray, bytes);
        const QString file = dir_.filePath(QStringLiteral("bad %1.mdb").arg(QLatin1String(QTest::currentDataTag())));
        if (bytes != "<none>") {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        MainWindow m;
        OpenFamilyFromArguments(m.w, {QStringLiteral("lineary"), file});
        QCOMPARE(prompts(), QStringList{QStringLiteral("Can't open database.")});
        QCOMPARE(msgbox_test::shown().constFirst().title, QStringLiteral("Lineary"));
        QVERIFY(m.showsNoFamily());
        QCOMPARE(Workspace0DatabasesCount(), 0);
        if (bytes == "<none>")
            QVERIFY(!QFileInfo::exists(file));
        else
            QCOMPARE(bytesOf(file), bytes);
    }

    // Without a file the program starts as ever, with no family and no message.
    void noArgument()
    {
        MainWindow m;
        OpenFamilyFromArguments(m.w, {QStringLiteral("lineary")});
        QVERIFY(prompts().isEmpty());
        QVERIFY(!m.st.familyOpen());
        QCOMPARE(m.w.windowTitle(), QStringLiteral("Lineary"));
    }
};

QTEST_MAIN(TestOpenAtStart)
#include "tst_openatstart.moc"
