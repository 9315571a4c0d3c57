// A report read while the program edits the same family: the report holds the file only for
// a short read at a time, so an edit made in the middle of a long report is stored at once
// instead of waiting and failing as "Database is locked."; a reader that does hold the file
// makes the edit answer with that message within the store's wait, and loses nothing.
#include "db/Database.h"
#include "db/DbError.h"
#include "db/Recordset.h"
#include "db/Schema.h"
#include "reports/engine/ReportSource.h"
#include "tests/support/HostileFamilies.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sqlite3.h>

namespace {

// A family larger than one read of the report, the good three first.
QString bigFamily(const QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("big.mdb"));
    if (QFile::exists(path))
        return path;
    hostile::writeGoodFamily(path);
    // Through the store, since the name index needs the store's folding function.
    auto db = Database::OpenDatabase(path);
    auto rs = db->OpenRecordset(QStringLiteral("Individual"));
    db->BeginTrans();
    for (int i = 0; i < 3000; ++i) {
        rs->AddNew();
        rs->setField(schema::Name, QStringLiteral("Person %1").arg(i));
        rs->setField(schema::Remark, QStringLiteral("remark %1").arg(i));
        rs->Update();
    }
    db->CommitTrans();
    return path;
}

void editRemark(Recordset& rs, const QString& name, const QString& remark)
{
    rs.FindFirst(NameCriterion{name});
    QVERIFY(!rs.NoMatch());
    rs.Edit();
    rs.setField(schema::Remark, remark);
    rs.Update();
}

} // namespace

class TestReadBesideWriter : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

private slots:
    void anEditGoesThroughWhileAReportIsMidway()
    {
        const QString path = bigFamily(dir_);
        ReportSource report(path);
        const std::vector<qint64> ids = report.select(Formula::parse(QString()), {});
        QCOMPARE(ids.size(), size_t(3003));
        QCOMPARE(report.fetch(ids[0])[schema::Name].toString(), QStringLiteral("Ann Lee"));

        // The program, on its own connection, edits a record the report has not read yet.
        auto db = Database::OpenDatabase(path);
        auto rs = db->OpenRecordset(QStringLiteral("Individual"));
        editRemark(*rs, QStringLiteral("Person 2999"), QStringLiteral("edited while the report reads"));
        rs->Close();
        db->Close();

        // The report goes on, and reads the record as it is now.
        for (size_t i = 1; i + 1 < ids.size(); ++i)
            QVERIFY(!report.fetch(ids[i])[schema::Name].isNull());
        QCOMPARE(report.fetch(ids.back())[schema::Remark].toString(), QStringLiteral("edited while the report reads"));
        QCOMPARE(ReadRecord(path, QStringLiteral("Person 2999")).value(schema::Remark).toString(), QStringLiteral("edited while the report reads"));
    }

    // A reader that keeps its read open (another tool) makes the edit fail with the store's
    // text after the store's wait, instead of hanging; the record keeps what it held.
    void aReaderHoldingTheFileGetsTheEditRefusedNotHung()
    {
        const QString path = bigFamily(dir_);
        sqlite3* other = nullptr;
        QCOMPARE(sqlite3_open_v2(QFile::encodeName(path).constData(), &other, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        QCOMPARE(sqlite3_exec(other, "BEGIN; SELECT count(*) FROM Individual;", nullptr, nullptr, nullptr), SQLITE_OK);

        auto db = Database::OpenDatabase(path);
        auto rs = db->OpenRecordset(QStringLiteral("Individual"));
        try {
            editRemark(*rs, QStringLiteral("Bob Lee"), QStringLiteral("never stored"));
            QFAIL("the edit was stored under a held read");
        } catch (const DbError& e) {
            QCOMPARE(e.text(), QStringLiteral("Database is locked."));
        }
        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        // Once the reader lets go, the same edit is stored.
        editRemark(*rs, QStringLiteral("Bob Lee"), QStringLiteral("stored"));
        rs->Close();
        db->Close();
        QCOMPARE(ReadRecord(path, QStringLiteral("Bob Lee")).value(schema::Remark).toString(), QStringLiteral("stored"));
    }
};

QTEST_MAIN(TestReadBesideWriter)
#include "tst_readbesidewriter.moc"
