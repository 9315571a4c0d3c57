// The record store: what every command relies on from Database and Recordset.
#include "db/Database.h"
#include "db/DbError.h"
#include "db/NameLookups.h"
#include "db/Recordset.h"
#include "db/Schema.h"
#include "db/sqlite/SqliteStore.h"
#include "tests/support/PgTestServer.h"
#include "tests/support/TestSupport.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// Puts Database and Recordset through opening, walking, adding, editing, deleting and searching,
// and through the failures a caller must be able to rely on. A test typically writes a small
// family, opens it, works through the recordset's current record, and then reads the result back
// by name with ReadRecord or ReadNames, so that it checks what was stored and not only what the
// recordset reports. The tests share nothing but the directory and use different file names, so
// they can run in any order. Those that need SQLite's own handle, file lock or shell skip
// themselves when the suite runs on PostgreSQL.
class TestRecordset : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    // A file here, or a family on the test server when the suite runs on PostgreSQL.
    QString path(const char* n) const { return TestFamilyLocation(dir_, QLatin1String(n)); }

    // An empty sex leaves the key out of the record altogether, so the fixture does not ask for
    // empty text in that column. The difference matters here because the store keeps Null and
    // empty text apart.
    static FixtureRecord person(const QString& name, const QString& sex = QString())
    {
        FixtureRecord r{{QStringLiteral("Name"), name}};
        if (!sex.isEmpty())
            r.insert(QStringLiteral("Sex"), sex);
        return r;
    }

private slots:
    void emptyTableHasNoCurrentRecord()
    {
        WriteFamilyFile(path("empty.mdb"), {});
        auto db = Database::OpenDatabase(path("empty.mdb"));
        auto rs = db->OpenRecordset(QStringLiteral("Individual"), 2);
        QVERIFY(rs->Eof());
        // No current record is reported as position -1, since 0 is already the first record.
        QCOMPARE(rs->AbsolutePosition(), -1);
        QCOMPARE(rs->RecordCount(), 0);
        // MoveFirst on an empty table is allowed and changes nothing, while MoveNext, in the list
        // below, is an error.
        rs->MoveFirst();
        QVERIFY(rs->Eof());
        // Reading, editing, deleting, bookmarking and moving on all need a current record, and
        // each must raise 3021 on its own. QFAIL does not raise a DbError, so the catch below
        // cannot take a missing failure for the expected one.
        for (auto op : std::initializer_list<std::function<void()>>{
                 [&] { rs->field(schema::Name); }, [&] { rs->Edit(); }, [&] { rs->Delete(); },
                 [&] { rs->Bookmark(); }, [&] { rs->MoveNext(); }}) {
            try {
                op();
                QFAIL("an operation on no current record must fail");
            } catch (const DbError& e) {
                QCOMPARE(e.number(), 3021);
                QVERIFY(!e.text().isEmpty());
            }
        }
    }

    void walkVisitsEveryRecordOnceInStoreOrder()
    {
        // The names are deliberately out of alphabetical order: a store that sorted by name would
        // return A, B, C and fail the comparison below.
        WriteFamilyFile(path("walk.mdb"), {person(QStringLiteral("C")), person(QStringLiteral("A")), person(QStringLiteral("B"))});
        auto db = Database::OpenDatabase(path("walk.mdb"));
        auto rs = db->OpenRecordset(QStringLiteral("Individual"), 2);
        QStringList seen;
        QList<qint64> positions;
        for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
            seen << rs->field(QStringLiteral("Name")).toString();
            positions << rs->AbsolutePosition();
        }
        QCOMPARE(seen, (QStringList{QStringLiteral("C"), QStringLiteral("A"), QStringLiteral("B")}));
        QCOMPARE(positions, (QList<qint64>{0, 1, 2}));
        // Stepping past the last record leaves no current one, so the position goes from 2 to -1
        // and not to 3, while the count still covers all three.
        QCOMPARE(rs->AbsolutePosition(), -1);
        QCOMPARE(rs->RecordCount(), 3);
    }

    void addNewKeepsTheEarlierRecordCurrent()
    {
        WriteFamilyFile(path("add.mdb"), {person(QStringLiteral("Anna Berg"))});
        auto db = Database::OpenDatabase(path("add.mdb"));
        auto rs = db->OpenRecordset(QStringLiteral("Individual"), 2);
        rs->AddNew();
        rs->setField(QStringLiteral("Name"), QStringLiteral("Olaf Berg"));
        // Text for a date column is read month first: 6/5/1950 is 5 June, kept as 1950-06-05. A
        // day and month that are both 12 or less would show up a swapped order.
        rs->setField(schema::BirthDay, QStringLiteral("6/5/1950"));
        rs->Update();
        // Update stores the new record but does not move to it. A caller that wants to go on with
        // the new record has to take the bookmark from LastModified, as the next step does.
        QCOMPARE(rs->field(schema::Name).toString(), QStringLiteral("Anna Berg"));
        QCOMPARE(rs->RecordCount(), 2);
        rs->setBookmark(rs->LastModified());
        QCOMPARE(rs->field(schema::Name).toString(), QStringLiteral("Olaf Berg"));
        QCOMPARE(rs->field(schema::BirthDay).toDate(), QDate(1950, 6, 5));
        // Committed at once: another connection sees it while this one is still open.
        QCOMPARE(ReadRecord(path("add.mdb"), QStringLiteral("Olaf Berg")).value(schema::BirthDay).toString(),
                 QStringLiteral("1950-06-05"));
    }

    void editChangesTheCurrentRecordAndNullDiffersFromEmptyText()
    {
        WriteFamilyFile(path("edit.mdb"), {person(QStringLiteral("Anna Berg")), person(QStringLiteral("Olaf Berg"))});
        auto db = Database::OpenDatabase(path("edit.mdb"));
        auto rs = db->OpenRecordset(QStringLiteral("Individual"), 2);
        // Opening leaves Anna Berg, the first record, current. The search moves to the second one,
        // so an edit that landed on the wrong record would be noticed.
        QVERIFY(FindIndividual(*rs, QStringLiteral("Olaf Berg")));
        rs->Edit();
        // A null QString is still a value that was set, so it is stored as empty text. DeadPlace,
        // which is never set, stays Null, and the two checks below hold these cases apart.
        rs->setField(QStringLiteral("BornPlace"), QString());
        rs->setField(QStringLiteral("Father"), QStringLiteral("Per Berg"));
        rs->setField(schema::siblingColumn(15), QStringLiteral("Anna Berg"));
        rs->Update();
        QCOMPARE(rs->field(schema::Name).toString(), QStringLiteral("Olaf Berg"));
        const QList<QVariant> stored = ReadRecord(path("edit.mdb"), QStringLiteral("Olaf Berg"));
        QVERIFY(!stored.value(schema::BornPlace).isNull());
        QCOMPARE(stored.value(schema::BornPlace).toString(), QString());
        QVERIFY(stored.value(schema::DeadPlace).isNull());
        QCOMPARE(stored.value(schema::Father).toString(), QStringLiteral("Per Berg"));
        // The number is written out instead of calling siblingColumn(15) again, so the test also
        // pins where the helper points: 57, the last of the 58 columns numbered from 0.
        QCOMPARE(stored.value(57).toString(), QStringLiteral("Anna Berg"));
    }

    void refusedWritesLeaveTheRecordAsItWas()
    {
        WriteFamilyFile(path("refuse.mdb"), {person(QStringLiteral("Anna Berg"))});
        auto db = Database::OpenDatabase(path("refuse.mdb"));
        auto rs = db->OpenRecordset(QStringLiteral("Individual"), 2);
        try {
            rs->setField(schema::Sex, QStringLiteral("Female"));
            QFAIL("a write without Edit must fail");
        } catch (const DbError& e) {
            // 3020 is the number for a write with no edit begun, distinct from the 3021 for having
            // no current record.
            QCOMPARE(e.number(), 3020);
        }
        rs->Edit();
        try {
            // Neither 13 nor 45 can be a month, so the text is no date whichever part is read
            // first.
            rs->setField(schema::BirthDay, QStringLiteral("13/45/2000"));
            QFAIL("a date column must refuse text that is no date");
        } catch (const DbError&) {
        }
        // The refused value does not end the edit begun above; CancelUpdate does, and nothing of
        // it may reach the file.
        rs->CancelUpdate();
        QVERIFY(ReadRecord(path("refuse.mdb"), QStringLiteral("Anna Berg")).value(schema::BirthDay).isNull());
    }

    // A value longer than the engine takes must fail the write, never be stored as Null
    // with success: by Update and by the bulk load alike.
    void valuesTheEngineRefusesFailTheWrite()
    {
        if (TestsOnPostgres())
            QSKIP("SQLite's length limit: tests/db/tst_pgstore has the server's own");
        WriteFamilyFile(path("long.mdb"), {person(QStringLiteral("Anna Berg"))});
        auto db = Database::OpenDatabase(path("long.mdb"));
        auto rs = db->OpenRecordset(QStringLiteral("Individual"), 2);
        // The limit belongs to this one connection and counts bytes. The 2000 letters below are
        // twice what it takes, while the short names still fit. ReadRecord at the end opens the
        // file without it.
        sqlite3_limit(sqliteHandle(*db), SQLITE_LIMIT_LENGTH, 1000);
        const QString tooLong(2000, QLatin1Char('x'));
        rs->Edit();
        rs->setField(schema::Remark, tooLong);
        QVERIFY_THROWS_EXCEPTION(DbError, rs->Update());
        // After the failed Update the recordset must show the stored Null, not the text that was
        // refused.
        QVERIFY(rs->field(schema::Remark).isNull());
        // There is no CancelUpdate after the failure above, so a failed Update must also leave the
        // recordset able to begin a new record.
        rs->AddNew();
        rs->setField(schema::Name, QStringLiteral("Per Berg"));
        rs->setField(schema::Remark, tooLong);
        QVERIFY_THROWS_EXCEPTION(DbError, rs->Update());
        // The refused record must not be kept without its remark: the count stays at Anna Berg
        // alone.
        QCOMPARE(rs->RecordCount(), 1);
        db.reset();
        QVERIFY(ReadRecord(path("long.mdb"), QStringLiteral("Anna Berg")).value(schema::Remark).isNull());

        auto fresh = Database::CreateDatabase(path("bulk.mdb"), false);
        RecordStore& store = fresh->store();
        // The bulk load goes straight to the RecordStore, past AddNew and Update, so a refusal
        // there has to be checked separately. The limit is set again because this is a new
        // connection.
        store.beginBulkLoad();
        sqlite3_limit(sqliteHandle(*fresh), SQLITE_LIMIT_LENGTH, 1000);
        NewRow row;
        row.text(schema::Name, QStringLiteral("Anna Berg"));
        row.text(schema::Remark, tooLong);
        QVERIFY_THROWS_EXCEPTION(DbError, store.bulkInsert(row));
    }

    void deleteNeedsAMoveAndMoveNextGoesOn()
    {
        WriteFamilyFile(path("del.mdb"), {person(QStringLiteral("A")), person(QStringLiteral("B")), person(QStringLiteral("C"))});
        auto db = Database::OpenDatabase(path("del.mdb"));
        auto rs = db->OpenRecordset(QStringLiteral("Individual"), 2);
        rs->MoveFirst();
        rs->MoveNext();
        // The bookmark is taken while B is still there, to try it once the record is gone.
        const QVariant gone = rs->Bookmark();
        rs->Delete();
        // Deleting selects no neighbour: until the next move there is no current record.
        QCOMPARE(rs->AbsolutePosition(), -1);
        rs->MoveNext();
        QCOMPARE(rs->field(schema::Name).toString(), QStringLiteral("C"));
        // C was at position 2 and moves up to 1 once B is gone. MoveNext goes on from the gap, so
        // a loop that deletes and then moves on skips nobody.
        QCOMPARE(rs->AbsolutePosition(), 1);
        QCOMPARE(rs->RecordCount(), 2);
        // A bookmark of a deleted record must fail and not settle on another record, or a later
        // edit would change the wrong person.
        QVERIFY_THROWS_EXCEPTION(DbError, rs->setBookmark(gone));
        QCOMPARE(ReadNames(path("del.mdb")), (QStringList{QStringLiteral("A"), QStringLiteral("C")}));
    }

    void deleteAllEmptiesTheTableAndItStaysUsable()
    {
        WriteFamilyFile(path("delall.mdb"), {person(QStringLiteral("A")), person(QStringLiteral("B"))});
        auto db = Database::OpenDatabase(path("delall.mdb"));
        auto rs = db->OpenRecordset(QStringLiteral("Individual"), 2);
        rs->DeleteAll();
        QCOMPARE(rs->RecordCount(), 0);
        QCOMPARE(rs->AbsolutePosition(), -1);
        QVERIFY(ReadNames(path("delall.mdb")).isEmpty());
        rs->AddNew();
        rs->setField(schema::Name, QStringLiteral("A"));
        rs->Update();
        // The added record does not become current by itself, and after DeleteAll there is no
        // earlier one to stay on, so a move is needed before reading.
        rs->MoveFirst();
        QCOMPARE(rs->field(schema::Name).toString(), QStringLiteral("A"));
    }

    void bookmarkBringsARecordBack()
    {
        WriteFamilyFile(path("bm.mdb"), {person(QStringLiteral("A")), person(QStringLiteral("B"))});
        auto db = Database::OpenDatabase(path("bm.mdb"));
        auto rs = db->OpenRecordset(QStringLiteral("Individual"), 2);
        const QVariant first = rs->Bookmark();
        // The lower-case b finds B, because the search by name ignores case. References are
        // matched exactly instead, as the next test shows.
        QVERIFY(FindIndividual(*rs, QStringLiteral("b")));
        QCOMPARE(rs->field(schema::Name).toString(), QStringLiteral("B"));
        rs->setBookmark(first);
        QCOMPARE(rs->field(schema::Name).toString(), QStringLiteral("A"));
        QCOMPARE(rs->AbsolutePosition(), 0);
    }

    void referencesAreFoundExactlyInEveryReferenceColumn()
    {
        // One holder is written for each reference column, then two records that must not be
        // found: one with the name in another case, one with it in the remarks. That makes 39
        // records and 37 hits. The 37 is fixed on purpose, so a column dropped from
        // referenceColumns() gives 36 and fails, although the loop would simply write one holder
        // fewer.
        QList<FixtureRecord> recs;
        for (int c : schema::referenceColumns())
            recs << FixtureRecord{{QStringLiteral("Name"), QStringLiteral("Holder %1").arg(c)}, {schema::columnName(c), QStringLiteral("Eva Lind")}};
        recs << FixtureRecord{{QStringLiteral("Name"), QStringLiteral("Other case")}, {QStringLiteral("Child1"), QStringLiteral("eva lind")}};
        recs << FixtureRecord{{QStringLiteral("Name"), QStringLiteral("In remarks")}, {QStringLiteral("Remark"), QStringLiteral("Eva Lind")}};
        WriteFamilyFile(path("refs.mdb"), recs);
        auto db = Database::OpenDatabase(path("refs.mdb"));
        auto rs = db->OpenRecordset(QStringLiteral("Individual"), 2);
        QCOMPARE(rs->BookmarksReferencing(QStringLiteral("Eva Lind")).size(), 37);
    }

    void closedDatabaseCountsAndRefusesTheRecordset()
    {
        WriteFamilyFile(path("close.mdb"), {person(QStringLiteral("A"))});
        // Counts are compared with the one before opening and not with 0, so a database still open
        // elsewhere in the process does not disturb the test. The two counting functions must also
        // agree.
        const int before = Database::openCount();
        auto db = Database::OpenDatabase(path("close.mdb"));
        auto rs = db->OpenRecordset(QStringLiteral("Individual"), 2);
        QCOMPARE(Workspace0DatabasesCount(), before + 1);
        rs->Close();
        db->Close();
        QCOMPARE(Workspace0DatabasesCount(), before);
        // On a closed recordset, asking for the position still answers -1, while moving raises an
        // error.
        QCOMPARE(rs->AbsolutePosition(), -1);
        QVERIFY_THROWS_EXCEPTION(DbError, rs->MoveFirst());
    }

    void aSecondOpenOfTheSameFileIsRefused()
    {
        if (TestsOnPostgres())
            QSKIP("a family file's lock: tests/db/tst_pgstore has the server's own");
        WriteFamilyFile(path("lock.mdb"), {person(QStringLiteral("A"))});
        auto db = Database::OpenDatabase(path("lock.mdb"));
        QVERIFY_THROWS_EXCEPTION(DbError, Database::OpenDatabase(path("lock.mdb")));
        // Close itself must give up the lock: db still exists when the file is opened again below.
        db->Close();
        QVERIFY(Database::OpenDatabase(path("lock.mdb")) != nullptr);
    }

    void stockShellReadsTheFile()
    {
        if (TestsOnPostgres())
            QSKIP("the family file itself: tests/db/tst_pgstore has the server's own");
        WriteFamilyFile(path("shell.mdb"), {person(QStringLiteral("Anna Berg"), QStringLiteral("Female"))});
        QProcess sh;
        // The shell prints the table description first, one line per column as number, name, type
        // and more, separated by bars, and then the single record.
        sh.start(QStringLiteral("sqlite3"), {path("shell.mdb"), QStringLiteral("PRAGMA table_info(Individual); SELECT Name, Sex FROM Individual;")});
        if (!sh.waitForStarted())
            QSKIP("the sqlite3 shell is not installed");
        QVERIFY(sh.waitForFinished());
        QCOMPARE(sh.exitCode(), 0);
        const QStringList lines = QString::fromUtf8(sh.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // 58 columns and one person make 59 lines. The loop compares number and name of each
        // column with the schema, so a change in the order of columns fails here.
        QCOMPARE(lines.size(), 59);
        for (int i = 0; i < 58; ++i)
            QCOMPARE(lines[i].section(QLatin1Char('|'), 0, 1), QStringLiteral("%1|%2").arg(i).arg(schema::columnName(i)));
        QCOMPARE(lines[2].section(QLatin1Char('|'), 2, 2), QStringLiteral("DATE"));
        QCOMPARE(lines[58], QStringLiteral("Anna Berg|Female"));
    }

    void lookupsUseTheIndexes()
    {
        if (TestsOnPostgres())
            QSKIP("SQLite's query plans: tests/db/tst_pgstore has the server's own");
        WriteFamilyFile(path("plan.mdb"), {person(QStringLiteral("A"))});
        auto db = Database::OpenDatabase(path("plan.mdb"));
        auto plan = [&](const QString& sql) {
            Statement st(sqliteHandle(*db), QStringLiteral("EXPLAIN QUERY PLAN ") + sql);
            QStringList out;
            // The fourth column of a query plan row holds its readable text, the part that names
            // the index used.
            while (st.step())
                out << st.columnText(3);
            return out.join(QLatin1Char('\n'));
        };
        // SQLite uses an index on an expression only when the query contains the same expression.
        // A search that folded the name in another way would still be right but would read the
        // whole table.
        QVERIFY(plan(QStringLiteral("SELECT rowid FROM Individual WHERE lineary_fold(Name) = lineary_fold(?1) ORDER BY rowid LIMIT 1"))
                    .contains(QStringLiteral("IndividualNameFolded")));
        // The terms are joined with OR, which SQLite can answer from indexes only if every term
        // has one. A single reference column without an index turns the search into a full scan,
        // which the last check looks for.
        QStringList terms;
        for (int c : schema::referenceColumns())
            terms << schema::columnName(c) + QStringLiteral(" = ?1");
        const QString refs = plan(QStringLiteral("SELECT rowid FROM Individual WHERE ") + terms.join(QStringLiteral(" OR ")));
        QVERIFY2(refs.contains(QStringLiteral("MULTI-INDEX OR")), qPrintable(refs));
        QVERIFY2(!refs.contains(QStringLiteral("SCAN Individual")), qPrintable(refs));
    }
};

// No window is needed, so the tests run with a core application only, and without a display.
QTEST_GUILESS_MAIN(TestRecordset)
#include "tst_recordset.moc"
