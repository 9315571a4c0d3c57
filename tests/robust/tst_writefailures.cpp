// A write or sync that fails in the middle of a change or a family command (a full disk, a
// pulled USB stick):
// the change is refused with the store's text, the record stays as it was before the
// change, the program can go on once the disk works again, and the file reopens intact
// with every earlier change.
#include "db/Database.h"
#include "db/DbError.h"
#include "db/NameLookups.h"
#include "db/Recordset.h"
#include "db/Schema.h"
#include "db/sqlite/SqliteStore.h"
#include "family/Children.h"
#include "family/Individuals.h"
#include "family/Parents.h"
#include "family/Siblings.h"
#include "family/Spouses.h"
#include "tests/robust/FaultVfs.h"
#include "tests/support/TestSupport.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// The store's own operations, then the family commands as the windows give them.
enum class Command {
    Edit,
    Add,
    Delete,
    Individual,
    Parents,
    Sibling,
    Child,
    Spouse,
    Period,
    DeleteWithReferences
};

const QStringList kStoreTexts{QStringLiteral("Database or disk is full."), QStringLiteral("Disk I/O error.")};

// Every row with every column as stored, in store order, from a connection of its own.
QStringList dumpFile(const QString& path)
{
    sqlite3* h = nullptr;
    QStringList rows;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(h, "SELECT rowid, * FROM Individual ORDER BY rowid", -1, &st, nullptr) == SQLITE_OK) {
            while (sqlite3_step(st) == SQLITE_ROW) {
                QStringList cells;
                for (int i = 0; i < sqlite3_column_count(st); ++i)
                    cells << (sqlite3_column_type(st, i) == SQLITE_NULL
                                  ? QStringLiteral("<null>")
                                  : QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i))));
                rows << cells.join(QLatin1Char('|'));
            }
            sqlite3_finalize(st);
        }
    }
    sqlite3_close(h);
    return rows;
}

// "ok" when the file opens and SQLite finds it intact.
QString integrity(const QString& path)
{
    try {
        auto db = Database::OpenDatabase(path);
        Statement st(sqliteHandle(*db), QStringLiteral("PRAGMA integrity_check"));
        return st.step() ? st.columnText(0) : QString();
    } catch (const DbError& e) {
        return e.text();
    }
}

FixtureRecord rec(std::initializer_list<std::pair<const char*, const char*>> fields)
{
    FixtureRecord r;
    for (const auto& [k, v] : fields)
        r.insert(QString::fromUtf8(k), QString::fromUtf8(v));
    return r;
}

// The family as it stands before the command, with two changes made through the store.
void makeFamily(const QString& path)
{
    WriteFamilyFile(path, {
                              rec({{"Name", "John Smith"}, {"Sex", "Male"}, {"BirthDay", "06/15/1950"}, {"Remark", "first"}, {"Spouse1", "Mary Smith"}, {"Child1", "Ann Smith"}, {"Sibling1", "Tom Smith"}}),
                              rec({{"Name", "Mary Smith"}, {"Sex", "Female"}, {"Spouse1", "John Smith"}, {"Child1", "Ann Smith"}}),
                              rec({{"Name", "Ann Smith"}, {"Sex", "Female"}, {"Father", "John Smith"}, {"Mother", "Mary Smith"}}),
                          });
    auto db = Database::OpenDatabase(path);
    auto rs = db->OpenRecordset(QStringLiteral("Individual"));
    FindIndividual(*rs, QStringLiteral("John Smith"));
    rs->Edit();
    rs->setField(QStringLiteral("Remark"), QStringLiteral("earlier change"));
    rs->Update();
    rs->AddNew();
    rs->setField(QStringLiteral("Name"), QStringLiteral("Tom Smith"));
    rs->setField(QStringLiteral("Father"), QStringLiteral("John Smith"));
    rs->Update();
}

familyops::AskSex answer(const char* sex)
{
    return [sex] { return QString::fromLatin1(sex); };
}

QString period(QDate start, QDate end) { return familyops::PeriodLine(start, end.isValid() ? QVariant(end) : QVariant()); }

// The command whose writes the table walks over; John Smith is current before it.
void runCommand(Database& db, Recordset& rs, Command c)
{
    const familyops::Store store{db, rs};
    const QString john = QStringLiteral("John Smith");
    switch (c) {
    case Command::Edit:
        rs.Edit();
        rs.setField(QStringLiteral("Remark"), QString(5000, QLatin1Char('r'))); // spills onto a page of its own
        rs.setField(QStringLiteral("BirthDay"), QStringLiteral("07/01/1951"));
        rs.Update();
        break;
    case Command::Add:
        rs.AddNew();
        rs.setField(QStringLiteral("Name"), QStringLiteral("New Person"));
        rs.setField(QStringLiteral("Sex"), QStringLiteral("Female"));
        rs.Update();
        break;
    case Command::Delete:
        rs.Delete();
        break;
    case Command::Individual:
        familyops::AddIndividual(store, QStringLiteral("New Person"), answer("Female"));
        break;
    case Command::Parents:
        familyops::AddParents(store, {.individual = john, .father = QStringLiteral("Old Smith"), .mother = QStringLiteral("Eve Brown")});
        break;
    case Command::Sibling:
        familyops::AddSibling(store, {.individual = john, .siblings = {QStringLiteral("Bob Smith")}, .parents = {}},
                              answer("Male"));
        break;
    case Command::Child:
        familyops::AddChild(store, {.individual = john, .individualSex = QStringLiteral("Male"), .children = {QStringLiteral("Ann Smith"), QStringLiteral("Kid Smith")}, .otherParent = QStringLiteral("Mary Smith")},
                            answer("Female"));
        break;
    case Command::Spouse:
        familyops::StoreMarriage(store, {.individual = john, .individualSex = QStringLiteral("Male"), .spouses = {QStringLiteral("Mary Smith"), QStringLiteral("Eve Brown")}, .periods = {QString(), period(QDate(1990, 10, 1), {})}, .spouse = QStringLiteral("Eve Brown"), .start = QDate(1990, 10, 1), .end = {}});
        break;
    case Command::Period:
        familyops::StoreMarriage(store, {.individual = john, .individualSex = QStringLiteral("Male"), .spouses = {QStringLiteral("Mary Smith")}, .periods = {period(QDate(1970, 5, 1), QDate(1999, 12, 31))}, .spouse = QStringLiteral("Mary Smith"), .start = QDate(1970, 5, 1), .end = QDate(1999, 12, 31)});
        break;
    case Command::DeleteWithReferences:
        familyops::DeleteIndividual(store, QStringLiteral("Mary Smith"));
        break;
    }
}

struct Counts {
    int writes = 0;
    int syncs = 0;
};

Counts measure(Command c)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("family.mdb"));
    makeFamily(path);
    Database::setVfsName(faultvfs::name());
    auto db = Database::OpenDatabase(path);
    auto rs = db->OpenRecordset(QStringLiteral("Individual"));
    FindIndividual(*rs, QStringLiteral("John Smith"));
    faultvfs::reset();
    runCommand(*db, *rs, c);
    const Counts n{faultvfs::count(faultvfs::Op::Write), faultvfs::count(faultvfs::Op::Sync)};
    rs->Close();
    db->Close();
    Database::setVfsName({});
    return n;
}

} // namespace

class tst_writefailures : public QObject {
    Q_OBJECT

private slots:
    void cleanup()
    {
        faultvfs::reset();
        Database::setVfsName({});
    }

    void failedWriteLeavesRecordAndFile_data();
    void failedWriteLeavesRecordAndFile();
};

void tst_writefailures::failedWriteLeavesRecordAndFile_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("op");
    QTest::addColumn<int>("n");
    QTest::addColumn<bool>("sticky");
    QTest::addColumn<bool>("closeFailing");

    const std::pair<Command, const char*> commands[] = {
        {Command::Edit, "edit"}, {Command::Add, "add"}, {Command::Delete, "delete"}, {Command::Individual, "individual"}, {Command::Parents, "parents"}, {Command::Sibling, "sibling"}, {Command::Child, "child"}, {Command::Spouse, "spouse"}, {Command::Period, "period"}, {Command::DeleteWithReferences, "delete with references"}};
    for (const auto& [c, cname] : commands) {
        const Counts counts = measure(c);
        QVERIFY2(counts.writes >= 2 && counts.syncs >= 2, cname); // journal and file, both synced
        // Once: a passing fault. Onwards: a full disk, or a stick pulled out; then the user
        // either goes on once it works again, or the program closes the file while it still fails.
        const std::pair<bool, bool> modes[] = {{false, false}, {true, false}, {true, true}};
        for (const auto& [sticky, closeFailing] : modes) {
            const char* how = !sticky ? "" : closeFailing ? " onwards, closed failing"
                                                          : " onwards";
            for (int n = 1; n <= counts.writes; ++n)
                QTest::addRow("%s write %d/%d%s", cname, n, counts.writes, how)
                    << int(c) << int(faultvfs::Op::Write) << n << sticky << closeFailing;
            for (int n = 1; n <= counts.syncs; ++n)
                QTest::addRow("%s sync %d/%d%s", cname, n, counts.syncs, how)
                    << int(c) << int(faultvfs::Op::Sync) << n << sticky << closeFailing;
        }
    }
}

void tst_writefailures::failedWriteLeavesRecordAndFile()
{
    QFETCH(int, command);
    QFETCH(int, op);
    QFETCH(int, n);
    QFETCH(bool, sticky);
    QFETCH(bool, closeFailing);
    const auto c = Command(command);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("family.mdb"));
    makeFamily(path);
    const QStringList before = dumpFile(path);
    QCOMPARE(before.size(), 4);

    Database::setVfsName(faultvfs::name());
    auto db = Database::OpenDatabase(path);
    auto rs = db->OpenRecordset(QStringLiteral("Individual"));
    QVERIFY(FindIndividual(*rs, QStringLiteral("John Smith")));
    const QVariant bookmark = rs->Bookmark();
    const qint64 countBefore = rs->RecordCount();

    faultvfs::failAt(faultvfs::Op(op), n, sticky);
    QString text;
    try {
        runCommand(*db, *rs, c);
    } catch (const DbError& e) {
        text = e.text();
    }
    QVERIFY2(faultvfs::failed() > 0, "the armed call was never made");
    QVERIFY2(kStoreTexts.contains(text), qPrintable(QStringLiteral("refused with: '%1'").arg(text)));
    if (closeFailing) {
        // What is left is what a crash leaves: the file half written and its journal beside it.
        rs->Close();
        db->Close();
        faultvfs::reset();
        Database::setVfsName({});
        QCOMPARE(integrity(path), QStringLiteral("ok"));
        QCOMPARE(dumpFile(path), before);
        return;
    }
    faultvfs::reset(); // the disk works again

    // The recordset still shows the record as it was before the command.
    QCOMPARE(rs->RecordCount(), countBefore);
    QVERIFY(rs->hasCurrent());
    QCOMPARE(rs->Bookmark(), bookmark);
    QCOMPARE(rs->field(QStringLiteral("Remark")).toString(), QStringLiteral("earlier change"));
    QCOMPARE(rs->field(QStringLiteral("BirthDay")).toDate(), QDate(1950, 6, 15));

    // The user goes on: the next change is stored.
    rs->AddNew();
    rs->setField(QStringLiteral("Name"), QStringLiteral("Later Person"));
    rs->Update();
    rs->Close();
    db->Close();
    Database::setVfsName({});

    QCOMPARE(integrity(path), QStringLiteral("ok"));
    QStringList after = dumpFile(path);
    QCOMPARE(after.size(), before.size() + 1);
    QVERIFY(after.takeLast().contains(QStringLiteral("|Later Person|")));
    QCOMPARE(after, before);
}

QTEST_GUILESS_MAIN(tst_writefailures)
#include "tst_writefailures.moc"
