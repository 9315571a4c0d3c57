// Every input kept from a fuzzing finding, and every seed, through the same work the fuzz
// targets do: none may crash, hang, or break a promise the target checks (built with
// `make test-asan`, none may draw a sanitizer report either).
#include "fuzz/FuzzEntries.h"

#include <QDir>
#include <QDirIterator>
#include <QHash>
#include <QFile>
#include <QTest>
#include <functional>

namespace {

using Entry = void (*)(const std::uint8_t*, std::size_t);

// Each target's name is also the folder searched under both roots, the key into ownFiles and the
// prefix of its row names, so renaming one means renaming its folders and any ownFiles key as
// well.
const QList<std::pair<QString, Entry>>& entries()
{
    static const QList<std::pair<QString, Entry>> e{
        {QStringLiteral("datetest"), fuzzentry::DateTest},
        {QStringLiteral("openfile"), fuzzentry::OpenFamilyFile},
        {QStringLiteral("formula"), fuzzentry::SelectionFormula},
        {QStringLiteral("sortfield"), fuzzentry::SortField},
        {QStringLiteral("template"), fuzzentry::ReportTemplateText},
        {QStringLiteral("gedcom"), fuzzentry::GedcomFile},
    };
    return e;
}

} // namespace

class tst_fuzzregressions : public QObject {
    Q_OBJECT

private slots:
    // Builds one row per input file, carrying the target as its index in entries() and the file as
    // a path, so contents are read only when the row runs.
    void keptInputs_data()
    {
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("file");
        const QStringList roots{QStringLiteral(FUZZ_REGRESSIONS_DIR), QStringLiteral(LINEARY_SOURCE_DIR "/fuzz/seeds")};
        // Seeds that are the program's own files and the test fixtures; the shared GEDCOM
        // collection too when it lies beside the clone.
        QMultiHash<QString, std::pair<QString, QString>> ownFiles{
            {QStringLiteral("template"), {QStringLiteral(LINEARY_SOURCE_DIR "/resources"), QStringLiteral("*.rpt")}},
            {QStringLiteral("gedcom"), {QStringLiteral(LINEARY_SOURCE_DIR "/tests/fixtures/gedcom"), QStringLiteral("*.ged")}},
        };
        // The multi-hash keeps both values under "gedcom", so this adds a second folder and leaves
        // the fixtures in place.
        if (QDir(QStringLiteral(LINEARY_SHARED_DIR "/gedcom")).exists())
            ownFiles.insert(QStringLiteral("gedcom"), {QStringLiteral(LINEARY_SHARED_DIR "/gedcom"), QStringLiteral("*.ged")});
        else
            qInfo("../shared/gedcom is not beside the clone: its files are not run here");
        for (int i = 0; i < entries().size(); ++i) {
            int found = 0;
            for (const QString& root : roots) {
                // A folder that does not exist lists as empty, so a target may have files under
                // just one of the roots.
                const QDir d(root + QLatin1Char('/') + entries()[i].first);
                for (const QString& f : d.entryList(QDir::Files, QDir::Name)) {
                    QTest::addRow("%s/%s", qPrintable(entries()[i].first), qPrintable(f)) << i << d.filePath(f);
                    ++found;
                }
            }
            for (const auto& [dir, pattern] : ownFiles.values(entries()[i].first)) {
                QDirIterator it(dir, {pattern}, QDir::Files, QDirIterator::Subdirectories);
                QStringList files;
                while (it.hasNext())
                    files << it.next();
                // QDirIterator promises no order; sorting keeps the rows in the same sequence from
                // run to run.
                files.sort();
                for (const QString& f : files) {
                    // The search goes into subfolders, where two files can share a name, so the
                    // row is labelled with the path relative to the source folder.
                    QTest::addRow("%s/%s", qPrintable(entries()[i].first), qPrintable(QDir(QStringLiteral(LINEARY_SOURCE_DIR)).relativeFilePath(f))) << i << f;
                    ++found;
                }
            }
            // Counted over the roots and ownFiles together: a mistyped folder or an empty checkout
            // fails here instead of passing with nothing run.
            QVERIFY2(found > 0, qPrintable(QStringLiteral("no seeds for ") + entries()[i].first));
        }
    }

    void keptInputs()
    {
        QFETCH(int, entry);
        QFETCH(QString, file);
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // An empty file still gives a valid pointer, with size 0. Nothing is compared afterwards:
        // the row passes once the call returns.
        entries()[entry].second(reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size()));
    }
};

QTEST_GUILESS_MAIN(tst_fuzzregressions)
#include "tst_fuzzregressions.moc"
