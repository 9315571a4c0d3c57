// Save as and New when the disk fills up in the middle of the copy: the user is told, the
// family stays where it was (Save as) or no family is open (New), and no file is left
// half written. The disk is "full" past a byte limit set on the process (RLIMIT_FSIZE),
// which even root cannot write past, so the copy's writes fail where a full disk's would.
#include "../files/FilesFixture.h"
#include "tests/support/DiskFullAt.h"

#include <QDir>
#include <QTemporaryDir>

namespace {

QStringList filesIn(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

class tst_diskfull : public QObject {
    Q_OBJECT
    QuietDialogs quiet_;

private slots:
    void init()
    {
        commondialog_test::clear();
        msgbox_test::clear();
    }

    void saveAsCopyCutShort_data();
    void saveAsCopyCutShort();
    void newCopyCutShort_data();
    void newCopyCutShort();
};

// Where the disk fills up, as a share of the file being copied (negative: that many bytes
// short of the whole, except -4096: right after the first page).
static void cutPoints(bool replacingColumn)
{
    QTest::addColumn<double>("share");
    if (replacingColumn)
        QTest::addColumn<bool>("replacing");
    const std::pair<const char*, double> rows[] = {
        {"before the first byte", 0.0}, {"after the first page", -4096.0}, {"half way", 0.5}, {"one byte short", -1.0}};
    for (const auto& [name, share] : rows) {
        if (!replacingColumn) {
            QTest::newRow(name) << share;
            continue;
        }
        QTest::newRow(name) << share << false;
        if (share != 0.0)
            QTest::addRow("%s, replacing a file", name) << share << true;
    }
}

static qint64 limitFor(double share, qint64 size)
{
    if (share < 0)
        return share == -4096.0 ? 4096 : size + static_cast<qint64>(share);
    return static_cast<qint64>(share * static_cast<double>(size));
}

void tst_diskfull::saveAsCopyCutShort_data() { cutPoints(true); }

void tst_diskfull::saveAsCopyCutShort()
{
    QFETCH(double, share);
    QFETCH(bool, replacing);
    TestProgramDir program;
    QTemporaryDir dir, targetDir;
    const QString source = dir.filePath(QStringLiteral("family.mdb"));
    QStringList names;
    for (int i = 0; i < 300; ++i)
        names << QStringLiteral("Person%1 Lee").arg(i);
    WriteFamilyFile(source, family(names));
    const QString target = targetDir.filePath(QStringLiteral("saved.mdb"));

    MainWindow m;
    m.open(source);
    FindIndividual(m.w.rs(), QStringLiteral("Person7 Lee"));
    ClearRecordView(m.w);
    ShowRecord(m.w);
    msgbox_test::clear();
    const QByteArray before = bytesOf(source);
    QByteArray targetBefore;
    if (replacing) {
        WriteFamilyFile(target, family({QStringLiteral("Zed Other")}));
        targetBefore = bytesOf(target);
        msgbox_test::queueAnswer(MsgResult::Yes);
    }

    commondialog_test::queueFile(target);
    {
        DiskFullAt full(limitFor(share, before.size()));
        QVERIFY(full.ok());
        m.w.mnuSave_Click();
    }

    QCOMPARE(prompts().size(), replacing ? 2 : 1);
    const QString text = prompts().constLast();
    QVERIFY2(text.startsWith(QStringLiteral("Can't save the family database as %1.").arg(target)), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("File too large")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("The family stays in %1.").arg(source)), qPrintable(text));
    QVERIFY(m.st.familyOpen());
    QCOMPARE(m.st.dbFamily->path(), source);
    QCOMPARE(m.w.windowTitle(), source);
    QCOMPARE(m.shownAndCurrent(), QStringLiteral("Person7 Lee"));
    QCOMPARE(bytesOf(source), before);
    // Nothing half written is left behind, and a file that was to be replaced is as it was.
    QCOMPARE(filesIn(targetDir.path()), replacing ? QStringList{QStringLiteral("saved.mdb")} : QStringList{});
    if (replacing)
        QCOMPARE(bytesOf(target), targetBefore);

    // The family goes on: a change after the failure is stored, and Save as works once there is room.
    m.addIndividual(QStringLiteral("After Lee"));
    if (replacing)
        msgbox_test::queueAnswer(MsgResult::Yes);
    commondialog_test::queueFile(target);
    m.w.mnuSave_Click();
    QCOMPARE(m.w.windowTitle(), target);
    QCOMPARE(ReadNames(target).size(), names.size() + 1);
    QVERIFY(!QFileInfo::exists(source));
}

void tst_diskfull::newCopyCutShort_data() { cutPoints(false); }

void tst_diskfull::newCopyCutShort()
{
    QFETCH(double, share);
    TestProgramDir program;
    QTemporaryDir dir;
    const QString named = dir.filePath(QStringLiteral("before.mdb"));
    WriteFamilyFile(named, family({QStringLiteral("Ann Lee")}));
    const QString templ = program.file(QStringLiteral("Linearytemp.dbf"));
    const QString work = program.file(QStringLiteral("Untitled.mdb"));
    const QStringList programFiles = filesIn(program.path());

    MainWindow m;
    m.open(named);
    msgbox_test::clear();
    {
        DiskFullAt full(limitFor(share, QFileInfo(templ).size()));
        QVERIFY(full.ok());
        m.w.mnuClear_Click();
    }

    QCOMPARE(prompts().size(), 1);
    const QString text = prompts().constFirst();
    QVERIFY2(text.startsWith(QStringLiteral("Can't make a new family database.")), qPrintable(text));
    QVERIFY2(text.contains(QDir::toNativeSeparators(work)), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("File too large")), qPrintable(text));
    QVERIFY(m.showsNoFamily());
    QCOMPARE(Workspace0DatabasesCount(), 0);
    QCOMPARE(filesIn(program.path()), programFiles); // no work file, whole or half
    QCOMPARE(ReadNames(named), QStringList{QStringLiteral("Ann Lee")});

    // With room again New works.
    m.w.mnuClear_Click();
    QCOMPARE(m.w.windowTitle(), work);
    QVERIFY(m.onlyIndividualEnabled());
}

QTEST_MAIN(tst_diskfull)
#include "tst_diskfull.moc"
