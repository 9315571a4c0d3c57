// Gramps as a peer reader: it reads each sample as its own program wrote it and as our
// export writes it after our import, and must find the same people with the same names,
// and as many families within 1 %.
// Gramps reads a NAME's parts (GIVN, SURN) before its value where a file has both, and a
// family file keeps the value only, so the source it reads is the sample without those
// parts. Skipped with a message where gramps is not installed; nothing here installs it.
#include "tests/gedcom/GedcomTestFiles.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>
#include <map>
#include <memory>

using namespace gedcomtest;

namespace {

struct Reading {
    int people = 0, families = 0;
    QStringList names; // "given|surname|suffix" of each person's first name, sorted
    QString error;
    static Reading failed(const QString& why)
    {
        Reading r;
        r.error = why;
        return r;
    }
};

// The people, families and first names of a Gramps XML file (gzip-compressed, as Gramps writes it).
Reading readGrampsXml(const QString& path)
{
    QProcess unzip;
    unzip.start(QStringLiteral("gzip"), {QStringLiteral("-dc"), path});
    if (!unzip.waitForFinished(60000) || unzip.exitCode() != 0)
        return Reading::failed(QStringLiteral("gzip could not read ") + path);
    Reading r;
    QXmlStreamReader xml(unzip.readAllStandardOutput());
    bool inName = false, named = false;
    QString given, suffix;
    QStringList surnames;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QStringView n = xml.name();
            if (n == QLatin1String("person")) {
                ++r.people;
                named = false;
            } else if (n == QLatin1String("family")) {
                ++r.families;
            } else if (n == QLatin1String("name") && !named) {
                inName = named = true;
                given.clear();
                suffix.clear();
                surnames.clear();
            } else if (inName && n == QLatin1String("first")) {
                given = xml.readElementText();
            } else if (inName && n == QLatin1String("suffix")) {
                suffix = xml.readElementText();
            } else if (inName && n == QLatin1String("surname")) {
                const QString prefix = xml.attributes().value(QLatin1String("prefix")).toString();
                surnames << (prefix.isEmpty() ? QString() : prefix + QLatin1Char(' ')) + xml.readElementText();
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (xml.name() == QLatin1String("name") && inName) {
                inName = false;
                r.names << given + QLatin1Char('|') + surnames.join(QLatin1Char(' ')) + QLatin1Char('|') + suffix;
            } else if (xml.name() == QLatin1String("person") && !named) {
                r.names << QStringLiteral("(no name)");
            }
        }
    }
    if (xml.hasError())
        r.error = path + QStringLiteral(": ") + xml.errorString();
    r.names.sort();
    return r;
}

// The sample with the parts of every NAME line that has a value left out.
QByteArray withNameValuesOnly(const QByteArray& ged)
{
    static const QRegularExpression nameWithValue(QStringLiteral("^1 NAME\\s*\\S"));
    static const QRegularExpression part(QStringLiteral("^2 (GIVN|SURN|NPFX|SPFX|NSFX)( |$)"));
    QStringList out;
    bool valued = false;
    for (const QString& line : QString::fromUtf8(ged).split(QRegularExpression(QStringLiteral("\r\n|\n|\r")))) {
        if (line.startsWith(QLatin1String("0 ")) || line.startsWith(QLatin1String("1 ")))
            valued = nameWithValue.match(line).hasMatch();
        else if (valued && part.match(line).hasMatch())
            continue;
        out << line;
    }
    return out.join(QLatin1Char('\n')).toUtf8();
}

} // namespace

class TestGedcomPeer : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    QString gramps_;
    struct Run {
        std::unique_ptr<QProcess> process;
        QString output;
    };
    std::map<QString, Run> runs_; // by "<sample>/source" and "<sample>/ours"

    static QStringList samples()
    {
        return {fixture(QStringLiteral("samples/kennedy.ged")), fixture(QStringLiteral("samples/pres2020.ged")),
                fixture(QStringLiteral("samples/shakespeare.ged")), fixture(QStringLiteral("v5/names.ged"))};
    }

    // Gramps imports the file into a new tree of its own and writes that tree as Gramps XML.
    void
    startGramps(const QString& key, const QString& ged)
    {
        const QString home = dir_.filePath(QString(key).replace(QLatin1Char('/'), QLatin1Char('-')));
        QDir().mkpath(home);
        Run& run = runs_[key];
        run.output = home + QStringLiteral("/read.gramps");
        run.process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("GRAMPSHOME"), home);
        env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        env.remove(QStringLiteral("DISPLAY")); // the command line needs no window
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        run.process->setProcessEnvironment(env);
        run.process->setProcessChannelMode(QProcess::MergedChannels);
        run.process->start(gramps_, {QStringLiteral("-q"), QStringLiteral("-y"), QStringLiteral("-i"), ged, QStringLiteral("-e"), run.output});
    }

    Reading reading(const QString& key)
    {
        Run& run = runs_[key];
        if (!run.process)
            return Reading::failed(key + QStringLiteral(": gramps did not start"));
        if (run.process->state() != QProcess::NotRunning && !run.process->waitForFinished(300000))
            return Reading::failed(key + QStringLiteral(": gramps did not finish within 5 minutes"));
        if (!QFileInfo::exists(run.output))
            return Reading::failed(key + QStringLiteral(": gramps wrote nothing:\n") + QString::fromUtf8(run.process->readAll()));
        return readGrampsXml(run.output);
    }

private slots:
    // Every Gramps run at once: each takes seconds, most of it Gramps starting.
    void initTestCase()
    {
        gramps_ = QStandardPaths::findExecutable(QStringLiteral("gramps"));
        if (gramps_.isEmpty())
            QSKIP("gramps is not installed: the peer reading by Gramps is skipped (Debian's package gramps runs it)");
        QVERIFY(dir_.isValid());
        for (const QString& sample : samples()) {
            const QString base = QFileInfo(sample).completeBaseName();
            const QString source = dir_.filePath(base + QStringLiteral("-values.ged"));
            writeAll(source, withNameValuesOnly(readAll(sample)));
            const QString mdb = dir_.filePath(base + QStringLiteral(".mdb")), ours = dir_.filePath(base + QStringLiteral("-ours.ged"));
            gedcom::importGedcomFile(sample, mdb);
            exportFile(mdb, ours, gedcom::GedcomVersion::V551);
            startGramps(base + QStringLiteral("/source"), source);
            startGramps(base + QStringLiteral("/ours"), ours);
        }
    }

    void grampsReadsTheSamePeople_data()
    {
        QTest::addColumn<QString>("sample");
        for (const QString& s : samples())
            QTest::newRow(qPrintable(QFileInfo(s).fileName())) << QFileInfo(s).completeBaseName();
    }

    // As many people, each with the given name, surname and suffix Gramps reads in the
    // source, and as many families within 1 % (no family invented, none lost).
    void grampsReadsTheSamePeople()
    {
        QFETCH(QString, sample);
        const Reading source = reading(sample + QStringLiteral("/source")), ours = reading(sample + QStringLiteral("/ours"));
        QVERIFY2(source.error.isEmpty(), qPrintable(source.error));
        QVERIFY2(ours.error.isEmpty(), qPrintable(ours.error));
        QVERIFY(source.people > 0);
        int same = 0;
        QStringList left = ours.names;
        for (const QString& n : source.names)
            same += left.removeOne(n) ? 1 : 0;
        qInfo("%s: Gramps reads %d people and %d families in the source, %d people and %d families in our export; %d of %d names the same",
              qPrintable(sample), source.people, source.families, ours.people, ours.families, same, source.people);
        QCOMPARE(ours.people, source.people);
        QCOMPARE(ours.names, source.names);
        QVERIFY2(qAbs(ours.families - source.families) * 100 <= source.families,
                 qPrintable(QStringLiteral("%1 families, the source %2").arg(ours.families).arg(source.families)));
    }
};

QTEST_MAIN(TestGedcomPeer)
#include "tst_gedcompeer.moc"
