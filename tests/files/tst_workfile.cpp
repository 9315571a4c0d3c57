// Where the program's files are: the read-only ones beside the executable or in an install's
// share/lineary, the work file beside the executable while that folder is writable and in
// the user's data folder otherwise. New, Save as and Exit keep their rules in both places.
#include "FilesFixture.h"

#include "db/Database.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <memory>

namespace {

QString dataDir() { return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation); }

// A folder this thread cannot write in, even as root, for the object's lifetime.
class UnwritableFolder {
public:
    explicit UnwritableFolder(const QString& path) : path_(path)
    {
        QFile::setPermissions(path_, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        modes_ = std::make_unique<FileModesApply>();
    }
    ~UnwritableFolder()
    {
        modes_.reset();
        QFile::setPermissions(path_, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    UnwritableFolder(const UnwritableFolder&) = delete;
    UnwritableFolder& operator=(const UnwritableFolder&) = delete;
    bool works() const { return modes_->works(); }

private:
    QString path_;
    std::unique_ptr<FileModesApply> modes_;
};

// An installed layout under a temporary prefix: bin/ for the executable, share/lineary/ with
// the read-only files.
struct InstalledLayout {
    QTemporaryDir prefix;
    QString bin = prefix.filePath(QStringLiteral("bin"));
    QString data = prefix.filePath(QStringLiteral("share/lineary"));

    InstalledLayout()
    {
        QDir().mkpath(bin);
        QDir().mkpath(data);
        for (const char* n : {"Linearytemp.dbf", "LinearyHelp.html", "Indlist.rpt", "birthday.rpt"})
            QFile::copy(QStringLiteral(LINEARY_PROGRAM_DIR "/") + QLatin1String(n), data + QLatin1Char('/') + QLatin1String(n));
        SetProgramDirectory(bin);
    }
    ~InstalledLayout() { SetProgramDirectory(QString()); }
};

} // namespace

class TestWorkFile : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    QuietDialogs quiet_;

private slots:
    void initTestCase() { UsePrivateDataHome(dir_.filePath(QStringLiteral("data-home"))); }
    void init()
    {
        commondialog_test::clear();
        msgbox_test::clear();
        QDir(dataDir()).removeRecursively();
    }

    void programFiles_data()
    {
        QTest::addColumn<bool>("installed");
        QTest::addColumn<bool>("writable");
        QTest::newRow("build, writable") << false << true;
        QTest::newRow("build, read-only") << false << false;
        QTest::newRow("installed, writable bin") << true << true;
        QTest::newRow("installed, read-only bin") << true << false;
    }

    // The template comes from the read-only files' folder, the work file lies beside the
    // executable only where it can be written, and New, Save as and Exit work with it there.
    void programFiles()
    {
        QFETCH(bool, installed);
        QFETCH(bool, writable);
        std::unique_ptr<TestProgramDir> build;
        std::unique_ptr<InstalledLayout> layout;
        QString exeDir, readOnlyDir;
        if (installed) {
            layout = std::make_unique<InstalledLayout>();
            exeDir = layout->bin;
            readOnlyDir = layout->data;
        } else {
            build = std::make_unique<TestProgramDir>();
            exeDir = readOnlyDir = build->path();
        }
        QCOMPARE(ProgramDirectory(), readOnlyDir);
        QVERIFY(QFileInfo::exists(ProgramFile(QStringLiteral("Indlist.rpt"))));
        QVERIFY(QFileInfo::exists(ProgramFile(QStringLiteral("LinearyHelp.html"))));
        std::unique_ptr<UnwritableFolder> locked;
        if (!writable) {
            locked = std::make_unique<UnwritableFolder>(exeDir);
            if (!locked->works())
                QSKIP("running as root and the file-mode override could not be dropped");
        }
        const QString work = (writable ? exeDir : dataDir()) + QStringLiteral("/Untitled.mdb");

        // New: the work file is made where it can be, its folder created when missing.
        MainWindow m;
        m.w.mnuClear_Click();
        QVERIFY2(prompts().isEmpty(), qPrintable(prompts().join(QLatin1Char('\n'))));
        QCOMPARE(m.w.windowTitle(), work);
        QVERIFY(QFileInfo::exists(work));
        QVERIFY(m.onlyIndividualEnabled());
        if (!writable)
            QVERIFY(!QFileInfo::exists(exeDir + QStringLiteral("/Untitled.mdb")));

        // Save as moves the family out of the work file.
        m.addIndividual(QStringLiteral("Ann Lee"));
        const QString saved = dir_.filePath(QStringLiteral("saved %1 %2.mdb").arg(installed).arg(writable));
        commondialog_test::queueFile(saved);
        m.w.mnuSave_Click();
        QCOMPARE(m.w.windowTitle(), saved);
        QVERIFY(!QFileInfo::exists(work));
        QCOMPARE(ReadNames(saved), QStringList{QStringLiteral("Ann Lee")});

        // An empty new family is removed from there by Exit, without a question.
        m.w.mnuClear_Click();
        QCOMPARE(m.w.windowTitle(), work);
        msgbox_test::clear();
        m.w.mnuExit_Click();
        QCOMPARE(m.ended, 1);
        QVERIFY(prompts().isEmpty());
        QVERIFY(!QFileInfo::exists(work));
    }

    // A work file in the data folder that another program has open is named where it is.
    void messagesNameTheRealPlace()
    {
        InstalledLayout layout;
        QDir().mkpath(dataDir());
        const QString work = dataDir() + QStringLiteral("/Untitled.mdb");
        WriteFamilyFile(work, family({QStringLiteral("Kim Else")}));
        const auto other = Database::OpenDatabase(work);
        UnwritableFolder locked(layout.bin);
        if (!locked.works())
            QSKIP("running as root and the file-mode override could not be dropped");
        MainWindow m;
        m.w.mnuClear_Click();
        QCOMPARE(prompts(), QStringList{QStringLiteral("Can't make a new family database.\n%1 is open in another program.")
                                            .arg(QDir::toNativeSeparators(work))});
        QVERIFY(m.showsNoFamily());
        QCOMPARE(ReadNames(work), QStringList{QStringLiteral("Kim Else")});
    }
};

QTEST_MAIN(TestWorkFile)
#include "tst_workfile.moc"
