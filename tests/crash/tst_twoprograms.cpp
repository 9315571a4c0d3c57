// Two programs on one shared family at once (share_child, twice, on the test's own
// PostgreSQL server), many commands each on the same few people: children (often the same
// ones by both, a couple's child from the father in one and from the mother in the other)
// and spouses added, deleted, remarks rewritten. At the end the family
// check finds every relation stored on both sides and no name twice, a child both
// programs added has one record that both sides name, and every command a program
// reported as done has its change in the family. LINEARY_SHARE_COMMANDS sets the number
// of commands of each program (400).
#include "check/Checker.h"
#include "db/RecordStore.h"
#include "db/Schema.h"
#include "db/postgres/PgStore.h"
#include "family/Transaction.h"
#include "tests/support/PgTestServer.h"
#include "tests/support/TestSupport.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTest>

namespace {

constexpr int kPeople = 6;

struct Reports {
    QStringList lines;
    long stored = 0;
    long retries = 0;
};

QString slotList(const QList<QVariant>& record, int first, int count)
{
    QStringList names;
    for (int k = 0; k < count; ++k)
        if (!record[first + k].isNull())
            names << record[first + k].toString();
    return names.join(QLatin1Char(','));
}

} // namespace

class tst_twoprograms : public QObject {
    Q_OBJECT
    PgTestServer* server_ = nullptr;

    QString family() const { return server_->uri(QStringLiteral("shared_by_two")); }

private slots:
    void initTestCase()
    {
        server_ = PgTestServer::instance();
        if (!server_)
            QSKIP(qPrintable(QStringLiteral("no PostgreSQL test server: ") + PgTestServer::unavailableReason()));
    }

    void twoProgramsOnTheSamePeople()
    {
        QList<FixtureRecord> people;
        for (int p = 0; p < kPeople; ++p)
            people << FixtureRecord{{QStringLiteral("Name"), QStringLiteral("Base %1").arg(p)},
                                    {QStringLiteral("Sex"), p % 2 == 0 ? QStringLiteral("Male") : QStringLiteral("Female")}};
        WriteFamilyFile(family(), people);
        const int commands = qEnvironmentVariableIntValue("LINEARY_SHARE_COMMANDS") > 0 ? qEnvironmentVariableIntValue("LINEARY_SHARE_COMMANDS") : 400;

        // Both open the family, then start together.
        QProcess programs[2];
        const quint32 seed = QRandomGenerator::global()->generate();
        const QString where = QStringLiteral("seeds %1 and %2").arg(seed).arg(seed + 1);
        for (int i = 0; i < 2; ++i) {
            programs[i].setProcessChannelMode(QProcess::ForwardedErrorChannel);
            programs[i].start(QStringLiteral(SHARE_CHILD), {family(), QString::number(seed + quint32(i)), QString::number(commands), QString::number(kPeople)});
            QVERIFY2(programs[i].waitForReadyRead(30000), qPrintable(where));
            QCOMPARE(programs[i].readLine(), QByteArray("ready\n"));
        }
        for (QProcess& p : programs)
            p.write("go\n");
        for (QProcess& p : programs)
            QVERIFY(p.waitForBytesWritten(10000)); // a QProcess writes only when waited on
        // Both are read while they run, so that neither waits on a full pipe.
        const QDeadlineTimer limit(600000);
        while (!limit.hasExpired() && (programs[0].state() != QProcess::NotRunning || programs[1].state() != QProcess::NotRunning))
            for (QProcess& p : programs)
                p.waitForFinished(20);
        Reports reports[2];
        for (int i = 0; i < 2; ++i) {
            QVERIFY2(programs[i].state() == QProcess::NotRunning && programs[i].exitStatus() == QProcess::NormalExit && programs[i].exitCode() == 0,
                     qPrintable(QStringLiteral("program %1 did not finish its commands (%2)").arg(i).arg(where)));
            const QStringList lines = QString::fromUtf8(programs[i].readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            for (const QString& l : lines) {
                if (l.startsWith(QLatin1String("stored ")))
                    reports[i].stored = l.mid(7).toLong();
                else if (l.startsWith(QLatin1String("retries ")))
                    reports[i].retries = l.mid(8).toLong();
                else
                    reports[i].lines << l;
            }
            QCOMPARE(reports[i].lines.size(), commands);
        }

        // Sound: no relation on one side, no gap in a group, no name twice.
        {
            auto store = recordstore::open(family(), recordstore::Access::Read);
            QStringList faults;
            for (const familycheck::Finding& f : familycheck::Check(*store).findings)
                if (!f.information)
                    faults << f.kind + QStringLiteral(": ") + f.problem;
            QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n')) + QStringLiteral(" (") + where + QLatin1Char(')')));
        }
        const QStringList names = ReadNames(family());
        QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), names.size());

        // Every change reported is there: children below 4 (a couple's below 2) are never deleted, and a spouse
        // is still there unless somebody deleted it. A couple's child, from either side,
        // names both.
        QSet<QString> deleted;
        for (const Reports& r : reports)
            for (const QString& l : r.lines)
                if (l.startsWith(QLatin1String("deleted ")))
                    deleted << l.mid(8);
        int failures = 0, both = 0, fromBothSides = 0, checkedKids = 0, checkedSpouses = 0;
        QString firstFailure;
        for (int i = 0; i < 2; ++i) {
            for (const QString& l : reports[i].lines) {
                if (l.startsWith(QLatin1String("fail ")) && failures++ == 0)
                    firstFailure = l.mid(5);
                // Run again after a conflict: the other program was adding to the same people.
                if ((l.contains(QLatin1String(" child ")) || l.contains(QLatin1String(" spouse "))) && l.endsWith(QLatin1String(" again")))
                    ++both;
                // Run again, it found the couple's child the other program had just made from the other side.
                if (l.startsWith(QLatin1String("skip child ")) && l.contains(QLatin1String(" and ")) && l.endsWith(QLatin1String(" again")))
                    ++fromBothSides;
                const bool child = l.startsWith(QLatin1String("added child ")) || l.startsWith(QLatin1String("listed child "));
                const bool spouse = l.startsWith(QLatin1String("added spouse "));
                if (!child && !spouse)
                    continue;
                const QStringList pair = l.section(QLatin1Char(' '), 2).remove(QStringLiteral(" again")).split(QLatin1Char('|'));
                const QString& base = pair[0];
                const QString& other = pair[1];
                if (child && other.section(QLatin1Char(' '), 1, 1).toInt() >= (other.contains(QLatin1String(" and ")) ? 2 : 4))
                    continue;
                if (spouse && deleted.contains(other))
                    continue;
                const QList<QVariant> b = ReadRecord(family(), base), o = ReadRecord(family(), other);
                QVERIFY2(!o.isEmpty(), qPrintable(QStringLiteral("reported, but no record: ") + l));
                if (child) {
                    QVERIFY2(slotList(b, schema::childColumn(1), schema::MaxChildren).split(QLatin1Char(',')).contains(other),
                             qPrintable(QStringLiteral("reported, but the parent does not list the child: ") + l));
                    QVERIFY2(o[schema::Father].toString() == base || o[schema::Mother].toString() == base,
                             qPrintable(QStringLiteral("reported, but the child does not name the parent: ") + l));
                    if (other.contains(QLatin1String(" and ")))
                        QVERIFY2(o[schema::Father].toString() + QStringLiteral(" and ") + o[schema::Mother].toString() == other.section(QStringLiteral(" of "), 1),
                                 qPrintable(QStringLiteral("reported, but the child does not name both parents: ") + l));
                    ++checkedKids;
                } else {
                    QVERIFY2(slotList(b, schema::spouseColumn(1), schema::MaxSpouses).split(QLatin1Char(',')).contains(other),
                             qPrintable(QStringLiteral("reported, but the spouse is not listed: ") + l));
                    QVERIFY2(slotList(o, schema::spouseColumn(1), schema::MaxSpouses).split(QLatin1Char(',')).contains(base),
                             qPrintable(QStringLiteral("reported, but the spouse does not list the individual: ") + l));
                    ++checkedSpouses;
                }
            }
        }
        qInfo("2 programs x %d commands: %ld and %ld commits, %ld and %ld commands run again after a conflict, %d commands "
              "failed after %d attempts; %d children and %d spouses reported checked; %d additions of a child or spouse ran again after meeting the other program's, %d of them found the couple's child the other had just added from the other parent; %d records "
              "at the end (%s)",
              commands, reports[0].stored, reports[1].stored, reports[0].retries, reports[1].retries, failures,
              familyops::kCommandAttempts, checkedKids, checkedSpouses, both, fromBothSides, int(names.size()), qPrintable(where));
        if (failures > 0)
            qInfo("the first failure: %s", qPrintable(firstFailure));
    }

    void cleanupTestCase()
    {
        if (server_)
            PgStore::drop(family());
    }
};

QTEST_GUILESS_MAIN(tst_twoprograms)
#include "tst_twoprograms.moc"
