#include "tests/crash/ChangeStream.h"

#include "db/Database.h"
#include "db/DateTest.h"
#include "db/NameLookups.h"
#include "db/Recordset.h"
#include "db/Schema.h"
#include "family/ReferenceRemoval.h"
#include "family/RelationGroups.h"

#include <QFile>
#include <functional>
#include <random>
#include <sqlite3.h>

namespace {

// The family grows slowly between these two sizes, so that commits keep extending the
// file (the riskiest ones to cut short) while the file stays small enough to check quickly.
constexpr int kFewest = 20; // below this the stream only adds
constexpr int kMost = 150;  // above this it deletes more than it adds

class Stream {
public:
    Stream(Database& db, Recordset& rs, std::uint32_t seed) : db_(db), rs_(rs), rng_(seed), seed_(seed) {}

    void step()
    {
        const qint64 n = rs_.RecordCount();
        const int roll = pick(100);
        if (n < kFewest)
            addIndividual();
        else if (n > kMost && roll < 50)
            deleteIndividual();
        else if (roll < 10)
            addIndividual();
        else if (roll < 45)
            editFields();
        else if (roll < 60)
            addChild();
        else if (roll < 75)
            addSpouse();
        else
            deleteIndividual();
    }

private:
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

    QString newName()
    {
        static const char* const surnames[] = {"Smith", "O'Neil", "Müller", "Nguyen", "Łukasik", "Brown"};
        return QStringLiteral("P%1x%2 %3").arg(seed_).arg(++made_).arg(QString::fromUtf8(surnames[pick(6)]));
    }

    QString someDate()
    {
        return QStringLiteral("%1/%2/%3").arg(1 + pick(12)).arg(1 + pick(28)).arg(1800 + pick(225));
    }

    QString someText()
    {
        // Now and then long enough to spill over a page, and now and then in several lines.
        const int len = pick(10) == 0 ? 1000 + pick(4000) : pick(80);
        QString t;
        t.reserve(len);
        for (int i = 0; i < len; ++i)
            t += (i % 50 == 49 && pick(2)) ? QChar(u'\n') : QChar(u'a' + pick(26));
        return t;
    }

    // Makes a record picked at random current; false on an empty family.
    bool goToRandom()
    {
        const qint64 n = rs_.RecordCount();
        if (n == 0)
            return false;
        rs_.MoveFirst();
        for (int k = pick(static_cast<int>(n)); k > 0 && !rs_.Eof(); --k)
            rs_.MoveNext();
        return rs_.hasCurrent();
    }

    QString text(int col) const
    {
        const QVariant v = rs_.field(col);
        return v.isNull() ? QString() : v.toString();
    }

    // The first free slot of a group (first column, size), or 0 when the group is full.
    int freeSlot(int first, int size) const
    {
        for (int k = 0; k < size; ++k)
            if (rs_.field(first + k).isNull())
                return first + k;
        return 0;
    }

    void addIndividual()
    {
        const QString name = newName();
        if (FindIndividual(rs_, name))
            return;
        rs_.AddNew();
        rs_.setField(schema::Name, name);
        rs_.setField(schema::Sex, pick(2) ? QStringLiteral("Male") : QStringLiteral("Female"));
        rs_.setField(schema::BirthDay, someDate());
        rs_.setField(schema::BornPlace, someText().left(30));
        rs_.Update();
    }

    void editFields()
    {
        if (!goToRandom())
            return;
        rs_.Edit();
        rs_.setField(schema::Remark, pick(5) == 0 ? QVariant() : QVariant(someText()));
        if (pick(2))
            rs_.setField(schema::DeathDay, someDate());
        if (pick(2))
            rs_.setField(schema::DeadPlace, someText().left(30));
        if (pick(3) == 0)
            rs_.setField(schema::Sex, pick(2) ? QStringLiteral("Male") : QStringLiteral("Female"));
        rs_.Update();
    }

    // The parent's record first, then the child's, then the brothers' and sisters'.
    void addChild()
    {
        if (!goToRandom())
            return;
        if (freeSlot(schema::childColumn(1), schema::MaxChildren) == 0)
            return;
        const QString parent = text(schema::Name);
        const bool father = text(schema::Sex) == QLatin1String("Male");
        QStringList others;
        for (int c = schema::childColumn(1); c < schema::childColumn(1) + schema::MaxChildren && !rs_.field(c).isNull(); ++c)
            others << text(c);
        const QString child = newName();

        AddToGroup(rs_, ChildSlots, child, WhenListed::EndsWalk);

        rs_.AddNew();
        rs_.setField(schema::Name, child);
        rs_.setField(schema::Sex, pick(2) ? QStringLiteral("Male") : QStringLiteral("Female"));
        rs_.setField(father ? schema::Father : schema::Mother, parent);
        for (int k = 0; k < others.size() && k < schema::MaxSiblings; ++k)
            rs_.setField(schema::siblingColumn(k + 1), others[k]);
        rs_.setField(schema::BirthDay, someDate());
        rs_.Update();

        for (const QString& o : others)
            if (FindIndividual(rs_, o))
                AddToGroup(rs_, SiblingSlots, child, WhenListed::EndsWalk);
    }

    void addSpouse()
    {
        if (!goToRandom())
            return;
        const int slot = freeSlot(schema::spouseColumn(1), schema::MaxSpouses);
        if (slot == 0)
            return;
        const int k = slot - schema::spouseColumn(1) + 1;
        const QString person = text(schema::Name);
        const bool male = text(schema::Sex) == QLatin1String("Male");
        const QString spouse = newName();
        const QString start = datetest::display(*datetest::parse(someDate()));
        const QVariant end = pick(2) ? QVariant(datetest::display(*datetest::parse(someDate()))) : QVariant();

        rs_.Edit();
        rs_.setField(slot, spouse);
        rs_.setField(schema::marriageStartColumn(k), start);
        rs_.setField(schema::marriageEndColumn(k), end);
        rs_.Update();

        rs_.AddNew();
        rs_.setField(schema::Name, spouse);
        rs_.setField(schema::Sex, male ? QStringLiteral("Female") : QStringLiteral("Male"));
        rs_.setField(schema::spouseColumn(1), person);
        rs_.setField(schema::marriageStartColumn(1), start);
        rs_.setField(schema::marriageEndColumn(1), end);
        rs_.Update();
    }

    // The record and every reference to it in one transaction, as the delete command does.
    void deleteIndividual()
    {
        if (!goToRandom())
            return;
        const QString name = text(schema::Name);
        db_.BeginTrans();
        try {
            rs_.Delete();
            rs_.MoveFirst();
            if (rs_.RecordCount() > 0)
                RemoveNameReferences(rs_, name);
            db_.CommitTrans();
        } catch (...) {
            db_.Rollback();
            throw;
        }
    }

    Database& db_;
    Recordset& rs_;
    std::mt19937 rng_;
    std::uint32_t seed_;
    int made_ = 0;
};

} // namespace

void RunChangeStream(Database& db, Recordset& rs, std::uint32_t seed, const std::function<bool()>& keepGoing)
{
    Stream s(db, rs, seed);
    while (keepGoing())
        s.step();
}

QStringList DumpFamily(const QString& path)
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
        } else {
            rows << QStringLiteral("<unreadable: %1>").arg(QString::fromUtf8(sqlite3_errmsg(h)));
        }
    }
    sqlite3_close(h);
    return rows;
}
