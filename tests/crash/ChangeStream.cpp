/*
 * Applies a random stream of family edits to an open database and turns family files into lines of
 * text that can be compared afterwards. RunChangeStream() builds one Stream and calls step() until
 * the caller's function says stop; a step draws an operation, usually moves the shared Recordset
 * to a random record, gathers the lists that the family operation expects and calls it. All
 * choices come from one seeded generator, so the same seed on the same starting family repeats the
 * same changes with the same standard library. The two dump functions write a record as one entry
 * each, but only DumpFamily() puts the rowid in front, so their results must not be compared with
 * each other. ReplayMismatch() words the difference between a dump and the two states it may lie
 * between.
 */
#include "tests/crash/ChangeStream.h"

#include "db/Database.h"
#include "db/DbError.h"
#include "db/DateTest.h"
#include "db/NameLookups.h"
#include "db/RecordStore.h"
#include "db/Recordset.h"
#include "db/Schema.h"
#include "family/Children.h"
#include "family/Individuals.h"
#include "family/Parents.h"
#include "family/RelationGroups.h"
#include "family/Siblings.h"
#include "family/Spouses.h"

#include <QFile>
#include <functional>
#include <optional>
#include <random>
#include <sqlite3.h>

namespace {

// The family grows slowly between these two sizes, so that commits keep extending the
// file (the riskiest ones to cut short) while the file stays small enough to check quickly.
constexpr int kFewest = 20; // below this the stream only adds
// A soft limit: above it, rolls 0 to 49 and 84 to 99 delete, which is 66 in 100, while the rest
// still edit or add, so the count can go on past 150 for a while.
constexpr int kMost = 150;  // above this it deletes more than it adds

class Stream {
public:
    // store_ is made from the same Recordset that rs_ refers to, so the record chosen by
    // goToRandom() is the current one for the family operations too. The Recordset has to outlive
    // the Stream.
    Stream(Database& db, Recordset& rs, std::uint32_t seed) : store_{db, rs},
                                                              rs_(rs),
                                                              rng_(seed),
                                                              seed_(seed) {}

    void step()
    {
        const qint64 n = rs_.RecordCount();
        // Between the two sizes the bands give 56 rolls in 100 to steps that may add somebody and
        // 16 to deletion, hence the slow growth. A step may also change nothing, when the record
        // picked does not suit it.
        const int roll = pick(100);
        if (n < kFewest)
            addIndividual();
        else if (n > kMost && roll < 50)
            deleteIndividual();
        else if (roll < 8)
            addIndividual();
        else if (roll < 30)
            editField();
        else if (roll < 40)
            addParents();
        else if (roll < 52)
            addSibling();
        else if (roll < 66)
            addChild();
        else if (roll < 78)
            addSpouse();
        else if (roll < 84)
            editPeriod();
        else
            deleteIndividual();
    }

private:
    // Gives 0 to n - 1, both included. n must be at least 1, as the distribution is undefined for
    // an empty range; callers with a variable count return early when it is 0.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

    // The counter makes names unique within a stream and the seed keeps streams apart: seed 7
    // starts with P7x1 and a surname. The x is needed, since seed 1 with number 12 and seed 11
    // with number 2 would otherwise both give P112. The surnames bring in an apostrophe and
    // letters outside ASCII.
    QString newName()
    {
        static const char* const surnames[] = {"Smith", "O'Neil", "Müller", "Nguyen", "Łukasik", "Brown"};
        return QStringLiteral("P%1x%2 %3").arg(seed_).arg(++made_).arg(QString::fromUtf8(surnames[pick(6)]));
    }

    // Month, day and year, from 1800 to 2024. The day stops at 28 so that it exists in every
    // month; editPeriod() uses the parsed date without asking whether there is one, so each text
    // made here has to be a real date.
    QString someDate()
    {
        return QStringLiteral("%1/%2/%3").arg(1 + pick(12)).arg(1 + pick(28)).arg(1800 + pick(225));
    }

    std::optional<QDate> someDateOrNone() { return pick(3) == 0 ? std::nullopt : datetest::parse(someDate()); }

    QString someText()
    {
        // Now and then long enough to spill over a page, and now and then in several lines.
        const int len = pick(10) == 0 ? 1000 + pick(4000) : 1 + pick(80);
        QString t;
        t.reserve(len);
        // A line break can only fall at positions 49, 99 and so on, each time with an even chance.
        // Texts cut to 30 characters, as for the two places, therefore never contain one.
        for (int i = 0; i < len; ++i)
            t += (i % 50 == 49 && pick(2)) ? QChar(u'\n') : QChar(u'a' + pick(26));
        return t;
    }

    familyops::AskSex someSex()
    {
        // Drawn now and not inside the function returned, so the sequence of random numbers does
        // not depend on whether or how often the family operation asks for the sex.
        const int answer = pick(3);
        return [answer] { return answer == 0 ? QString() : answer == 1 ? QStringLiteral("Male")
                                                                       : QStringLiteral("Female"); };
    }

    // Makes a record picked at random current, as the user shows somebody; false on an
    // empty family.
    bool goToRandom()
    {
        const qint64 n = rs_.RecordCount();
        if (n == 0)
            return false;
        rs_.MoveFirst();
        // Takes 0 to n - 1 steps from the first record, so each one can be reached. The test for
        // Eof() stops the walk should the recordset end before the count says so.
        for (int k = pick(static_cast<int>(n)); k > 0 && !rs_.Eof(); --k)
            rs_.MoveNext();
        return rs_.hasCurrent();
    }

    // The name of somebody picked at random; the current record stays current.
    QString someoneElse()
    {
        // The random move below loses the current record, so its bookmark is put back before
        // returning. The pick can hit that same record; addParents() and addSpouse() compare the
        // name and take a new one instead.
        const QVariant here = rs_.Bookmark();
        const QString name = goToRandom() ? text(schema::Name) : QString();
        rs_.setBookmark(here);
        return name;
    }

    QString text(int col) const
    {
        const QVariant v = rs_.field(col);
        return v.isNull() ? QString() : v.toString();
    }

    // The parent list as the main window fills it: no lines, or the father and the mother.
    QStringList parentLines() const
    {
        // Asks the fields themselves, because text() makes null and empty look alike. With one
        // parent known there are still two lines: no father and a mother Ann gives an empty line,
        // then Ann.
        if (rs_.field(schema::Father).isNull() && rs_.field(schema::Mother).isNull())
            return {};
        return {text(schema::Father), text(schema::Mother)};
    }

    QStringList periodLines() const
    {
        QStringList lines;
        // Stops at the first spouse column that is null, so line k - 1 belongs to spouse k.
        // addSpouse() and editPeriod() rely on this when they match periods to spouses by
        // position.
        for (int k = 1; k <= schema::MaxSpouses && !rs_.field(schema::spouseColumn(k)).isNull(); ++k)
            lines << familyops::PeriodLine(rs_.field(schema::marriageStartColumn(k)), rs_.field(schema::marriageEndColumn(k)));
        return lines;
    }

    QString sexOrNothing() const { return text(schema::Sex); }

    void addIndividual()
    {
        const QString name = newName();
        // made_ starts at 0 in every Stream, so a second run with the same seed on the same family
        // can make a name that is already there; such a step is left out.
        if (rs_.RecordCount() > 0 && FindIndividual(rs_, name))
            return;
        familyops::AddIndividual(store_, name, someSex());
    }

    // One of the six boxes of the main window, left with a new text.
    void editField()
    {
        if (!goToRandom())
            return;
        switch (pick(6)) {
        case 0:
            familyops::EditOwnField(store_, schema::Remark, someText());
            break;
        case 1:
            familyops::EditOwnField(store_, schema::BirthDay, someDate());
            break;
        case 2:
            familyops::EditOwnField(store_, schema::DeathDay, someDate());
            break;
        case 3:
            familyops::EditOwnField(store_, schema::BornPlace, someText().left(30));
            break;
        case 4:
            familyops::EditOwnField(store_, schema::DeadPlace, someText().left(30));
            break;
        default:
            // Whatever is not "Male", an unset sex included, becomes "Male".
            familyops::EditOwnField(store_, schema::Sex,
                                    text(schema::Sex) == QLatin1String("Male") ? QStringLiteral("Female") : QStringLiteral("Male"));
            break;
        }
    }

    // A new or known father, and a new mother or none.
    void addParents()
    {
        if (!goToRandom())
            return;
        const QStringList parents = parentLines();
        if (!familyops::LineOf(parents, 0).isEmpty() || !familyops::LineOf(parents, 1).isEmpty())
            return;
        const QString individual = text(schema::Name);
        QString father = pick(3) == 0 ? someoneElse() : newName();
        if (father == individual)
            father = newName();
        const QString mother = pick(4) == 0 ? QString() : newName();
        familyops::AddParents(store_, {.individual = individual, .father = father, .mother = mother});
    }

    void addSibling()
    {
        if (!goToRandom())
            return;
        QStringList siblings = GroupNames(rs_, SiblingSlots);
        if (siblings.size() >= schema::MaxSiblings)
            return;
        // The family operation gets the full list with the new name at its end, so the check
        // against the maximum has to come before the name is added.
        siblings << newName();
        familyops::AddSibling(store_, {.individual = text(schema::Name), .siblings = siblings, .parents = parentLines()},
                              someSex());
    }

    // A child with no other parent, a new one, or somebody of the family.
    void addChild()
    {
        if (!goToRandom())
            return;
        QStringList children = GroupNames(rs_, ChildSlots);
        if (children.size() >= schema::MaxChildren)
            return;
        children << newName();
        const int kind = pick(3);
        const QString other = kind == 0 ? QString() : kind == 1 ? newName()
                                                                : someoneElse();
        familyops::AddChild(store_, {.individual = text(schema::Name), .individualSex = sexOrNothing(), .children = children, .otherParent = other},
                            someSex());
    }

    // A new spouse, or somebody of the family not yet listed.
    void addSpouse()
    {
        if (!goToRandom())
            return;
        QStringList spouses = GroupNames(rs_, SpouseSlots);
        if (spouses.size() >= schema::MaxSpouses)
            return;
        QString spouse = pick(3) == 0 ? someoneElse() : newName();
        if (spouses.contains(spouse) || spouse == text(schema::Name))
            spouse = newName();
        // The two dates are drawn independently: either may be missing, and the end may lie before
        // the start.
        const auto start = someDateOrNone(), end = someDateOrNone();
        QStringList periods = periodLines();
        spouses << spouse;
        // One period is added for the one spouse added above, which keeps both lists equally long
        // and in the same order.
        periods << familyops::PeriodLine(start ? QVariant(*start) : QVariant(), end ? QVariant(*end) : QVariant());
        familyops::StoreMarriage(store_, {.individual = text(schema::Name), .individualSex = sexOrNothing(), .spouses = spouses, .periods = periods, .spouse = spouse, .start = start, .end = end});
    }

    // A new period for one of the listed spouses.
    void editPeriod()
    {
        if (!goToRandom())
            return;
        const QStringList spouses = GroupNames(rs_, SpouseSlots);
        if (spouses.isEmpty())
            return;
        const int row = pick(int(spouses.size()));
        const auto start = datetest::parse(someDate());
        const auto end = someDateOrNone();
        QStringList periods = periodLines();
        periods[row] = familyops::PeriodLine(QVariant(*start), end ? QVariant(*end) : QVariant());
        familyops::StoreMarriage(store_, {.individual = text(schema::Name), .individualSex = sexOrNothing(), .spouses = spouses, .periods = periods, .spouse = spouses[row], .start = start, .end = end});
    }

    void deleteIndividual()
    {
        if (!goToRandom())
            return;
        familyops::DeleteIndividual(store_, text(schema::Name));
    }

    familyops::Store store_;
    Recordset& rs_;
    std::mt19937 rng_;
    std::uint32_t seed_;
    int made_ = 0;
};

} // namespace

// keepGoing is asked before every step, the first included, and never in the middle of one. An
// exception thrown by a step ends the run and reaches the caller.
void RunChangeStream(Database& db, Recordset& rs, std::uint32_t seed, const std::function<bool()>& keepGoing)
{
    Stream s(db, rs, seed);
    while (keepGoing())
        s.step();
}

// Reads through SQLite directly and read-only, without the program's own database classes.
// Ordering by rowid gives equal tables equal lists. A table that cannot be read yields a single
// "<unreadable: ...>" entry with SQLite's reason.
QStringList DumpFamily(const QString& path)
{
    sqlite3* h = nullptr;
    QStringList rows;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(h, "SELECT rowid, * FROM Individual ORDER BY rowid", -1, &st, nullptr) == SQLITE_OK) {
            while (sqlite3_step(st) == SQLITE_ROW) {
                QStringList cells;
                // The type is looked at before the text is fetched, so that a null cell and an
                // empty text stay different in the dump.
                for (int i = 0; i < sqlite3_column_count(st); ++i)
                    cells << (sqlite3_column_type(st, i) == SQLITE_NULL
                                  ? QStringLiteral("<null>")
                                  : QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i))));
                rows << cells.join(QLatin1Char('|'));
            }
            sqlite3_finalize(st);
        } else {
            rows << QStringLiteral("<unreadable: %1>").arg(QString::fromUtf8(sqlite3_errmsg(h)));
        }
    }
    // Needed after a failed open as well, since SQLite usually hands out a handle even then;
    // closing a null handle does nothing.
    sqlite3_close(h);
    return rows;
}

QStringList DumpSharedFamily(const QString& uri)
{
    QList<int> all;
    for (int i = 0; i < schema::ColumnCount; ++i)
        all << i;
    QStringList rows;
    try {
        auto store = recordstore::open(uri, recordstore::Access::Read);
        store->scan(all, [&](const StoredRow& row) {
            QStringList cells;
            // The backslash is doubled first; the other way round, the one put in for a line break
            // would be doubled too. A line break becomes \n and a typed backslash followed by n
            // becomes \\n, so the two stay distinct and a record stays on one line.
            for (int i = 0; i < schema::ColumnCount; ++i)
                cells << (row.isNull(i) ? QStringLiteral("<null>")
                                        : row.text(i).replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('\n'), QLatin1String("\\n")));
            rows << cells.join(QLatin1Char('|'));
        });
    } catch (const DbError& e) {
        // Records read before the error stay in the list, with this entry after them.
        rows << QStringLiteral("<unreadable: %1>").arg(e.text());
    }
    return rows;
}

// With before {A, B} and after {A, C}, a dump of {A, B} or {A, C} names nothing, {A, X} names X as
// belonging to neither, and {B, C} names A as lost, because A is in both states. B or C missing is
// not reported, as the change between them may or may not have happened. Entries are compared
// whole and only shortened to 200 characters for display. Both headings are always there, so the
// result is never empty, even without a mismatch.
QString ReplayMismatch(const QStringList& now, const QStringList& before, const QStringList& after)
{
    QStringList extra, missing;
    for (const QString& r : now)
        if (!before.contains(r) && !after.contains(r))
            extra << r.left(200);
    for (const QString& r : before)
        if (!now.contains(r) && after.contains(r))
            missing << r.left(200);
    return QStringLiteral("records of neither: %1\nreported but lost: %2").arg(extra.join(QLatin1Char('\n')), missing.join(QLatin1Char('\n')));
}
