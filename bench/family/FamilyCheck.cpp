/*
 * Looks for records in a family database that contradict themselves or each other, and returns
 * what it finds as lines of text. CheckFamily opens the file read-only and hands the connection to
 * a Checker, which reads the table twice and then compares the records in memory. The first pass
 * gives each record an index and files it by name; the second turns the names in the relation
 * columns into those indexes, so it needs the first one complete. The last step looks at relations
 * from the other record's side. Problems collect in one list that stops growing at the caller's
 * limit.
 */
#include "bench/family/FamilyCheck.h"

#include "db/Schema.h"
#include "db/sqlite/SqliteStore.h"

#include <QDate>
#include <QFile>
#include <QHash>
#include <array>
#include <vector>

namespace {

// Both marks are negative, so a test for >= 0 leaves only real indexes into rows_. Dangling stands
// for a name without a record, which lookup() has already reported.
constexpr int None = -1;
constexpr int Dangling = -2;

// Relations are held as indexes into rows_. The same index in spouses, starts and ends means the
// same marriage, one below the column's slot number: slot 1 is index 0.
struct Row {
    QString name;
    int father = None, mother = None;
    std::array<int, schema::MaxSpouses> spouses{};
    std::array<QString, schema::MaxSpouses> starts, ends;
    std::vector<int> children, siblings;
};

class Checker {
public:
    Checker(sqlite3* db, int maxProblems) : db_(db),
                                            max_(maxProblems) {}

    QStringList run()
    {
        readNames();
        readRelations();
        for (size_t i = 0; i < rows_.size() && !full(); ++i)
            checkBothSides(static_cast<int>(i));
        return problems_;
    }

private:
    bool full() const { return problems_.size() >= max_; }
    void problem(const QString& p)
    {
        // Past the limit problems are dropped silently, so a full list may not be the whole story.
        if (!full())
            problems_ << p;
    }
    const QString& nameOf(int i) const { return rows_[static_cast<size_t>(i)].name; }

    void readNames()
    {
        // readRelations() uses the same order, which is what lets a row's position serve as its
        // index in both passes.
        Statement st(db_, QStringLiteral("SELECT Name FROM Individual ORDER BY rowid"));
        QHash<QString, int> folded;
        while (st.step()) {
            const int i = static_cast<int>(rows_.size());
            Row r;
            r.name = st.columnText(0);
            // A zero left here would point to the first record as a spouse.
            r.spouses.fill(None);
            if (r.name.isEmpty())
                problem(QStringLiteral("record %1 has no name").arg(i + 1));
            // Searched before the insert below, or the record would find itself. 'Ann' and 'ANN'
            // fold to one key here, while byName_ keeps the exact spelling, so a relation written
            // in another case counts as dangling.
            const auto seen = folded.constFind(r.name.toCaseFolded());
            if (seen != folded.cend())
                problem(QStringLiteral("'%1' and '%2' differ only in letter case or not at all").arg(nameOf(*seen), r.name));
            folded.insert(r.name.toCaseFolded(), i);
            byName_.insert(r.name, i);
            rows_.push_back(std::move(r));
        }
    }

    int lookup(const Statement& st, int column, int row)
    {
        if (st.columnIsNull(column))
            return None;
        const QString n = st.columnText(column);
        const auto it = byName_.constFind(n);
        if (it == byName_.cend()) {
            problem(QStringLiteral("%1 of '%2' names '%3', who has no record").arg(schema::columnName(column), nameOf(row), n));
            return Dangling;
        }
        return *it;
    }

    QString date(const Statement& st, int column, int row)
    {
        if (st.columnIsNull(column))
            return {};
        const QString t = st.columnText(column);
        // The length check holds the text to the full YYYY-MM-DD form. A bad date is still
        // returned, so the later comparisons see it as stored.
        if (t.size() != 10 || !QDate::fromString(t, Qt::ISODate).isValid())
            problem(QStringLiteral("%1 of '%2' is '%3', no stored date").arg(schema::columnName(column), nameOf(row), t));
        return t;
    }

    // A group read in slot order; a name after a Null slot is a gap.
    std::vector<int> group(const Statement& st, int first, int count, int row)
    {
        std::vector<int> out;
        bool ended = false;
        for (int k = 0; k < count; ++k) {
            if (st.columnIsNull(first + k)) {
                ended = true;
                continue;
            }
            // With A, Null, B in the slots, B is reported and the result is A, B: empty slots take
            // no place in it.
            if (ended)
                problem(QStringLiteral("%1 of '%2' follows an empty slot").arg(schema::columnName(first + k), nameOf(row)));
            // A dangling name keeps its place as Dangling, so the names after it do not move up.
            out.push_back(lookup(st, first + k, row));
        }
        return out;
    }

    void readRelations()
    {
        QStringList cols;
        for (int c = 0; c < schema::ColumnCount; ++c)
            cols << schema::columnName(c);
        Statement st(db_, QStringLiteral("SELECT %1 FROM Individual ORDER BY rowid").arg(cols.join(QLatin1Char(','))));
        int i = 0;
        // The size test keeps i inside rows_ should this query return more rows than the first.
        while (st.step() && static_cast<size_t>(i) < rows_.size()) {
            Row& r = rows_[static_cast<size_t>(i)];
            r.father = lookup(st, schema::Father, i);
            r.mother = lookup(st, schema::Mother, i);
            const QString born = date(st, schema::BirthDay, i), died = date(st, schema::DeathDay, i);
            // Year-first dates of fixed width sort as text: "1899-12-31" comes before
            // "1900-01-01".
            if (!born.isEmpty() && !died.isEmpty() && died < born)
                problem(QStringLiteral("'%1' died before being born").arg(r.name));
            std::vector<int> spouses = group(st, schema::spouseColumn(1), schema::MaxSpouses, i);
            for (int k = 1; k <= schema::MaxSpouses; ++k) {
                r.starts[static_cast<size_t>(k - 1)] = date(st, schema::marriageStartColumn(k), i);
                r.ends[static_cast<size_t>(k - 1)] = date(st, schema::marriageEndColumn(k), i);
                // Spouses fill the list from its start, so with two of them slots 1 and 2 may
                // carry dates and slot 3 may not.
                const bool hasSpouse = static_cast<size_t>(k) <= spouses.size();
                if (hasSpouse)
                    r.spouses[static_cast<size_t>(k - 1)] = spouses[static_cast<size_t>(k - 1)];
                else if (!r.starts[static_cast<size_t>(k - 1)].isEmpty() || !r.ends[static_cast<size_t>(k - 1)].isEmpty())
                    problem(QStringLiteral("'%1' has marriage dates in slot %2 without a spouse").arg(r.name).arg(k));
            }
            r.children = group(st, schema::childColumn(1), schema::MaxChildren, i);
            r.siblings = group(st, schema::siblingColumn(1), schema::MaxSiblings, i);
            ++i;
        }
    }

    static bool holds(const std::vector<int>& v, int x) { return std::find(v.begin(), v.end(), x) != v.end(); }

    void checkBothSides(int i)
    {
        const Row& r = rows_[static_cast<size_t>(i)];
        for (int parent : {r.father, r.mother})
            if (parent >= 0 && !holds(rows_[static_cast<size_t>(parent)].children, i))
                problem(QStringLiteral("'%1' is a parent of '%2', who is missing from the parent's children").arg(nameOf(parent), r.name));
        // One matching parent is enough, since a child may have its other parent elsewhere or none
        // recorded.
        for (int c : r.children)
            if (c >= 0 && rows_[static_cast<size_t>(c)].father != i && rows_[static_cast<size_t>(c)].mother != i)
                problem(QStringLiteral("'%1' lists the child '%2', who names other parents").arg(r.name, nameOf(c)));
        for (int s : r.siblings)
            if (s >= 0 && !holds(rows_[static_cast<size_t>(s)].siblings, i))
                problem(QStringLiteral("'%1' lists '%2' as a sibling, but not the other way round").arg(r.name, nameOf(s)));
        for (size_t k = 0; k < r.spouses.size(); ++k) {
            const int s = r.spouses[k];
            if (s < 0)
                continue;
            const Row& o = rows_[static_cast<size_t>(s)];
            // The couple may sit in different slots on each side. If this record has the spouse in
            // slot 1 and is itself in the spouse's slot 2, then k is 0 and j is 1, and the dates
            // are compared across those two.
            const auto slot = std::find(o.spouses.begin(), o.spouses.end(), i);
            if (slot == o.spouses.end()) {
                problem(QStringLiteral("'%1' lists the spouse '%2', but not the other way round").arg(r.name, o.name));
                continue;
            }
            const size_t j = static_cast<size_t>(slot - o.spouses.begin());
            if (o.starts[j] != r.starts[k] || o.ends[j] != r.ends[k])
                problem(QStringLiteral("'%1' and '%2' differ on their marriage dates").arg(r.name, o.name));
        }
    }

    sqlite3* db_;
    int max_;
    QStringList problems_;
    std::vector<Row> rows_;
    QHash<QString, int> byName_;
};

} // namespace

QStringList CheckFamily(const QString& path, int maxProblems)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // The error text is read before the close, because SQLite can hand out a connection even
        // when opening fails, and that connection must still be closed.
        const QString why = sqliteErrorText(db);
        sqlite3_close(db);
        return {QStringLiteral("cannot open %1: %2").arg(path, why)};
    }
    SqliteStore::distrustSchema(db);
    QStringList problems;
    try {
        // The list is assigned only when run() returns, so after an exception the result holds the
        // error text alone, without the problems found before it.
        problems = Checker(db, maxProblems).run();
    } catch (const std::exception& e) {
        problems << QString::fromUtf8(e.what());
    }
    sqlite3_close(db);
    return problems;
}
