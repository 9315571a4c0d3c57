/*
 * Invents a family from a seeded random sequence and writes it as one database row per person.
 * FamilyBuilder keeps people and couples in two vectors that refer to each other by index; the
 * couples double as a work queue, in which each couple has its children and those children's
 * marriages add new couples at the end. writeRecords() then turns the indexes into names and fills
 * both sides of a relation from the same Couple. GenerateFamily() runs and times the steps,
 * building the indexes last. The outcome depends on the order of the random draws, so adding,
 * dropping or moving a draw changes the family, and GeneratorVersion in FamilyFixture.cpp has to
 * go up.
 */
#include "bench/family/FamilyGenerator.h"

#include "bench/family/NameLists.h"
#include "db/Database.h"
#include "db/DateTest.h"
#include "db/Schema.h"
#include "db/sqlite/SqliteStore.h"

#include <QDate>
#include <QElapsedTimer>
#include <algorithm>
#include <array>
#include <climits>
#include <deque>
#include <vector>

using familynames::Female;
using familynames::Male;
using familynames::Sex;

namespace {

// Dates are Julian day numbers, so ages are plain day counts. Leap days are ignored: 19 * Year is
// 6935 days, a few days short of 19 calendar years.
constexpr int Year = 365;

// splitmix64: small, fast, and the same sequence on every platform and library
// (std::uniform_int_distribution is not), so a seed always gives the same family.
class Rng {
public:
    explicit Rng(quint32 seed) : s_(0x9E3779B97F4A7C15ull * (static_cast<quint64>(seed) + 1)) {}
    quint64 next()
    {
        quint64 z = (s_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Scales the upper 32 bits of a draw to 0..n-1 by multiplying and shifting, without a modulo:
    // for n = 1000, a value halfway through the 32-bit range gives 500. n must be positive.
    int below(int n) { return static_cast<int>(((next() >> 32) * static_cast<quint64>(n)) >> 32); }
    // Both ends are included, and lo may be negative.
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    bool perMille(int p) { return below(1000) < p; }

private:
    quint64 s_;
};

// A person in memory. father and mother are indexes into people_, parentCouple and the entries of
// couples are indexes into couples_, and -1 means none. childTotal counts the children of all
// marriages together, since they share one set of child slots.
struct Person {
    QByteArray name;
    qint32 father = -1, mother = -1, parentCouple = -1;
    qint32 birth = 0;
    qint32 death = 0; // 0: still living
    std::array<qint32, schema::MaxSpouses> couples{};
    quint8 coupleCount = 0;
    quint8 childTotal = 0;
    quint8 sex = Male;
    // Only decides whether the date is written; birth itself always holds a day, because ages and
    // weddings are worked out from it.
    bool birthKnown = true;
    qint16 surname = 0;
    qint16 generation = 0;
    qint8 bornPlace = -1; // -1 Null, -2 empty text
    qint8 deadPlace = -1;
    qint8 remark = -1;
};

// A marriage, shared by both spouses. Its children stand next to each other in people_, from
// firstChild to firstChild + childCount - 1, so no list of them is needed.
struct Couple {
    qint32 husband = -1, wife = -1;
    qint32 start = 0;
    qint32 divorce = 0; // 0: not divorced
    qint32 firstChild = -1;
    quint8 childCount = 0;
    bool startKnown = true;
};

// Builds the family in memory, generation by generation: founder couples first, then
// every couple in the order it married has its children, and the children marry each
// other (never a brother or sister) or someone from outside the family.
class FamilyBuilder {
public:
    FamilyBuilder(int n, quint32 seed) : n_(n),
                                         rng_(seed),
                                         today_(static_cast<qint32>(QDate(2024, 12, 31).toJulianDay()))
    {
        // Never more than n people: references into people_ stay valid while it grows.
        people_.reserve(static_cast<size_t>(n));
        couples_.reserve(static_cast<size_t>(n / 2 + 1));
    }

    void build()
    {
        // One founder couple per 40 people, at least one: n = 10,000 starts with 250 couples, or
        // 500 people.
        const int founderCouples = std::max(1, n_ / 40);
        for (int i = 0; i < founderCouples && room() >= 2; ++i)
            addFounderCouple();
        size_t head = 0;
        // head is the next couple to have children, and new couples join at the end, so the work
        // goes breadth first. When head catches up, founders are added. A last free place that
        // cannot hold a couple goes to a single person, which makes the total exactly n.
        while (room() > 0) {
            if (head == couples_.size()) {
                // Every couple so far had its children: the family needs new roots.
                if (room() >= 2)
                    addFounderCouple();
                else
                    addPerson(rng_.perMille(500) ? Male : Female, randomSurname(), founderBirth(), -1, 0);
                continue;
            }
            haveChildren(static_cast<int>(head++));
        }
    }

    const std::vector<Person>& people() const { return people_; }
    const std::vector<Couple>& couples() const { return couples_; }
    qint32 today() const { return today_; }

    // The end of a marriage: the divorce, else the first death of the two.
    qint32 marriageEnd(const Couple& c) const
    {
        if (c.divorce)
            return c.divorce;
        const qint32 a = people_[static_cast<size_t>(c.husband)].death;
        const qint32 b = people_[static_cast<size_t>(c.wife)].death;
        if (a && b)
            return std::min(a, b);
        // One recorded death ends the marriage that day; with none the result is 0 and it still
        // lasts.
        return a ? a : b;
    }

private:
    int room() const { return n_ - static_cast<int>(people_.size()); }
    Person& at(int i) { return people_[static_cast<size_t>(i)]; }
    int randomSurname() { return rng_.below(static_cast<int>(familynames::surnames().size())); }
    qint32 founderBirth() { return static_cast<qint32>(QDate(1750, 1, 1).toJulianDay()) + rng_.between(0, 60 * Year); }

    qint32 lifeEnd(qint32 birth)
    {
        // 4 percent die by the age of 10, 6 percent between 10 and 45, and the rest between 45 and
        // 99. A death that would fall after today_ becomes 0, meaning still living.
        const int r = rng_.below(1000);
        int days;
        if (r < 40)
            days = rng_.between(0, 10 * Year);
        else if (r < 100)
            days = rng_.between(10 * Year, 45 * Year);
        else
            days = rng_.between(45 * Year, 99 * Year);
        const qint32 death = birth + days;
        return death > today_ ? 0 : death;
    }

    // Appends a person and returns the index, or -1 when the family is full. Father and mother are
    // copied from the parent couple, so that couple must already exist.
    int addPerson(Sex sex, int surname, qint32 birth, int parentCouple, int generation)
    {
        if (room() <= 0)
            return -1;
        Person p;
        p.sex = static_cast<quint8>(sex);
        p.surname = static_cast<qint16>(surname);
        p.name = names_.next(sex, surname);
        p.birth = std::min(birth, today_);
        p.birthKnown = !rng_.perMille(30);
        p.death = lifeEnd(p.birth);
        p.parentCouple = parentCouple;
        p.generation = static_cast<qint16>(generation);
        if (parentCouple >= 0) {
            const Couple& c = couples_[static_cast<size_t>(parentCouple)];
            p.father = c.husband;
            p.mother = c.wife;
        }
        const int placeCount = static_cast<int>(familynames::places().size());
        const int r = rng_.below(1000);
        // Out of 1000, 0 to 49 leave the place Null, 50 to 59 make it empty text, and the rest
        // draw from the list. The index has to fit a qint8.
        p.bornPlace = static_cast<qint8>(r < 50 ? -1 : r < 60 ? -2
                                                              : rng_.below(placeCount));
        if (p.death)
            p.deadPlace = static_cast<qint8>(rng_.perMille(200) ? -1 : rng_.below(placeCount));
        if (rng_.perMille(80))
            p.remark = static_cast<qint8>(rng_.below(static_cast<int>(familynames::remarks().size())));
        people_.push_back(std::move(p));
        return static_cast<int>(people_.size()) - 1;
    }

    bool aliveAt(const Person& p, qint32 day) const { return p.birth < day && (p.death == 0 || p.death > day); }

    // Records the marriage with both people and returns its index, or -1 when either has no spouse
    // slot left. The caller has checked that both are alive at start and of different sexes, as
    // only the sex of a is looked at.
    int marry(int a, int b, qint32 start)
    {
        Person& pa = at(a);
        Person& pb = at(b);
        if (pa.coupleCount >= schema::MaxSpouses || pb.coupleCount >= schema::MaxSpouses)
            return -1;
        Couple c;
        c.husband = pa.sex == Male ? a : b;
        c.wife = pa.sex == Male ? b : a;
        c.start = start;
        c.startKnown = !rng_.perMille(50);
        couples_.push_back(c);
        const int ci = static_cast<int>(couples_.size()) - 1;
        pa.couples[pa.coupleCount++] = ci;
        pb.couples[pb.coupleCount++] = ci;
        return ci;
    }

    // A spouse from outside the family, of about the same age, alive at the wedding.
    int marryOutsider(int p, qint32 earliest)
    {
        const Person& pp = at(p);
        const Sex sex = pp.sex == Male ? Female : Male;
        const qint32 birth = pp.birth + (sex == Male ? -rng_.between(-2 * Year, 8 * Year) : rng_.between(-8 * Year, 2 * Year));
        // Both must be at least 19 years old; a first marriage passes earliest as 0, so their ages
        // alone decide.
        const qint32 start = std::max({earliest, pp.birth + 19 * Year, birth + 19 * Year}) + rng_.between(0, 12 * Year);
        // Checked before addPerson(), so a wedding that cannot take place adds nobody to the
        // family.
        if (start > today_ || !aliveAt(pp, start))
            return -1;
        const int q = addPerson(sex, randomSurname(), birth, -1, pp.generation);
        if (q < 0)
            return -1;
        Person& pq = at(q);
        // The outsider's lifespan was drawn without regard to the wedding. A death before it or
        // within a year after it is drawn again, 1 to 40 years after the wedding, and one past
        // today_ means still living.
        if (pq.death && pq.death <= start + Year) {
            pq.death = start + rng_.between(Year, 40 * Year);
            if (pq.death > today_)
                pq.death = 0;
        }
        return marry(p, q, start);
    }

    void addFounderCouple()
    {
        // Needs room for two, which the callers check: a -1 from addPerson() would be used as an
        // index here.
        const int h = addPerson(Male, randomSurname(), founderBirth(), -1, 0);
        const int w = addPerson(Female, randomSurname(), at(h).birth + rng_.between(-8 * Year, 2 * Year), -1, 0);
        const qint32 start = std::max(at(h).birth, at(w).birth) + rng_.between(19 * Year, 30 * Year);
        // Founders live at least into their marriage.
        for (int i : {h, w})
            if (at(i).death && at(i).death <= start + Year)
                at(i).death = std::min(today_, start + rng_.between(2 * Year, 45 * Year));
        marry(h, w, start);
    }

    // A divorce, or a widowhood, followed by another marriage.
    void maybeRemarry(int p, int couple)
    {
        // Also ends the recursion below, which follows p from one marriage to the next.
        if (at(p).coupleCount >= 3)
            return;
        // Valid only until marryOutsider(), which may grow couples_ and move its elements.
        Couple& c = couples_[static_cast<size_t>(couple)];
        const int other = c.husband == p ? c.wife : c.husband;
        // The day p may marry again, or 0 when the marriage simply goes on.
        qint32 free = 0;
        if (rng_.perMille(70)) {
            const qint32 divorce = c.start + rng_.between(2 * Year, 15 * Year);
            if (divorce < today_ && aliveAt(at(p), divorce) && aliveAt(at(other), divorce)) {
                c.divorce = divorce;
                free = divorce;
            }
        } else if (at(other).death && rng_.perMille(300)) {
            // p may have died first; marryOutsider() then finds p not alive at the new wedding and
            // returns -1.
            free = at(other).death;
        }
        if (free == 0)
            return;
        const int next = marryOutsider(p, free + rng_.between(180, 4 * Year));
        if (next >= 0)
            maybeRemarry(p, next);
    }

    void seekSpouse(int p)
    {
        const Person& pp = at(p);
        // 22 percent never marry, nor does anyone who dies before 20. Half of the others look
        // among the waiting singles, the rest marry an outsider.
        if (rng_.perMille(220) || (pp.death && pp.death < pp.birth + 20 * Year))
            return; // stays single
        int couple = -1;
        if (rng_.perMille(500)) {
            std::deque<int>& pool = singles_[pp.sex == Male ? Female : Male];
            while (!pool.empty() && std::abs(at(pool.front()).birth - pp.birth) > 12 * Year)
                pool.pop_front(); // too far apart in age: stays single
            // Only the front of the queue is considered. If it is empty or holds a brother or
            // sister, p joins the queue of their own sex and may be picked by someone later.
            if (pool.empty() || at(pool.front()).parentCouple == pp.parentCouple) {
                singles_[pp.sex].push_back(p);
                return;
            }
            const int q = pool.front();
            pool.pop_front();
            // q has left the queue already, so if either dies before this day, or it lies after
            // today_, both stay single.
            const qint32 start = std::max(pp.birth, at(q).birth) + rng_.between(19 * Year, 32 * Year);
            if (start <= today_ && aliveAt(pp, start) && aliveAt(at(q), start))
                couple = marry(p, q, start);
        } else {
            couple = marryOutsider(p, 0);
        }
        if (couple >= 0)
            maybeRemarry(p, couple);
    }

    int childCount()
    {
        // Percentages for 0 to 8 children, adding up to 100. A draw of 40 passes 0 (40 - 12 = 28)
        // and 1 (28 - 14 = 14), and 14 is below 24, so it gives 2 children.
        static constexpr std::array<int, 9> weights{12, 14, 24, 20, 12, 8, 5, 3, 2};
        int r = rng_.below(100);
        for (int k = 0; k < static_cast<int>(weights.size()); ++k) {
            if (r < weights[static_cast<size_t>(k)])
                return k;
            r -= weights[static_cast<size_t>(k)];
        }
        return 0;
    }

    void haveChildren(int ci)
    {
        Couple& c = couples_[static_cast<size_t>(ci)];
        const int h = c.husband, w = c.wife;
        int k = childCount();
        // Children from other marriages already take up slots of either parent, so the smaller
        // remainder counts. Staying within room() means addPerson() cannot fail in the loop below.
        k = std::min({k, schema::MaxChildren - at(h).childTotal, schema::MaxChildren - at(w).childTotal, room()});
        if (k <= 0)
            return;
        // The last possible birthday: the mother's 44th year, today_, her death, 270 days after
        // the father's death, or the divorce, whichever comes first.
        qint32 until = std::min(at(w).birth + 44 * Year, today_);
        if (at(w).death)
            until = std::min(until, at(w).death);
        if (at(h).death)
            until = std::min(until, at(h).death + 270);
        if (c.divorce)
            until = std::min(until, c.divorce);
        qint32 birth = std::max(c.start + rng_.between(200, 3 * Year), at(w).birth + 18 * Year);
        const int generation = std::max(at(h).generation, at(w).generation) + 1;
        const int surname = at(h).surname;
        // All children are added before any of them marries. Marrying can add outsiders to
        // people_, which would break the unbroken run that firstChild and childCount describe.
        const int first = static_cast<int>(people_.size());
        for (int i = 0; i < k && birth <= until; ++i) {
            addPerson(rng_.perMille(512) ? Male : Female, surname, birth, ci, generation);
            ++at(h).childTotal;
            ++at(w).childTotal;
            ++c.childCount;
            birth += rng_.between(330, 4 * Year);
        }
        const int born = c.childCount;
        if (born == 0)
            return;
        c.firstChild = first;
        // Marrying adds couples, which may move `c`: nothing of it is used below.
        for (int i = first; i < first + born; ++i)
            seekSpouse(i);
    }

    int n_;
    Rng rng_;
    qint32 today_;
    familynames::NameMaker names_;
    std::vector<Person> people_;
    std::vector<Couple> couples_;
    // People waiting for a spouse from inside the family, oldest entry first, indexed by Sex.
    std::deque<int> singles_[2];
};

// Binds text that lives until the row is stepped.
void bindStatic(Statement& st, int param, const QByteArray& text)
{
    // SQLite keeps only the pointer, so the text must not be a temporary; writeRecords() passes
    // names held by the builder and lists of its own.
    sqlite3_bind_text(st.get(), param, text.constData(), static_cast<int>(text.size()), SQLITE_STATIC);
}

void bindDate(Statement& st, int param, qint32 julianDay)
{
    const QByteArray iso = datetest::storage(QDate::fromJulianDay(julianDay)).toUtf8();
    // iso is gone when this function returns, so SQLite is told to take its own copy.
    sqlite3_bind_text(st.get(), param, iso.constData(), static_cast<int>(iso.size()), SQLITE_TRANSIENT);
}

QList<QByteArray> utf8List(const QStringList& l)
{
    QList<QByteArray> out;
    for (const QString& s : l)
        out << s.toUtf8();
    return out;
}

void writeRecords(sqlite3* db, const FamilyBuilder& f)
{
    // Every column but the four the program never touches; their parameters by position.
    std::array<int, schema::ColumnCount> param{};
    QStringList names, marks;
    for (int c = 0; c < schema::ColumnCount; ++c) {
        if (c == schema::Extra1 || c == schema::Extra2 || c == schema::Extra3 || c == schema::Extra4)
            continue;
        names << schema::columnName(c);
        marks << QStringLiteral("?%1").arg(names.size());
        param[static_cast<size_t>(c)] = static_cast<int>(names.size());
    }
    auto p = [&](int column) { return param[static_cast<size_t>(column)]; };
    Statement ins(db, QStringLiteral("INSERT INTO Individual (%1) VALUES (%2)").arg(names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));

    const QByteArray male = QByteArrayLiteral("Male"), female = QByteArrayLiteral("Female"), empty;
    const QList<QByteArray> places = utf8List(familynames::places());
    const QList<QByteArray> remarks = utf8List(familynames::remarks());
    const auto& people = f.people();
    const auto& couples = f.couples();
    auto place = [&](int column, qint8 idx) {
        // An index of -1 matches neither branch: the parameter stays unbound and the column
        // becomes NULL.
        if (idx == -2)
            bindStatic(ins, p(column), empty);
        else if (idx >= 0)
            bindStatic(ins, p(column), places[idx]);
    };

    execSql(db, QStringLiteral("BEGIN"));
    for (size_t i = 0; i < people.size(); ++i) {
        const Person& x = people[i];
        bindStatic(ins, p(schema::Name), x.name);
        bindStatic(ins, p(schema::Sex), x.sex == Male ? male : female);
        if (x.birthKnown)
            bindDate(ins, p(schema::BirthDay), x.birth);
        place(schema::BornPlace, x.bornPlace);
        // The death is tested first because marryOutsider() may cancel one after a place was
        // drawn; that place must not be written.
        if (x.death) {
            bindDate(ins, p(schema::DeathDay), x.death);
            place(schema::DeadPlace, x.deadPlace);
        }
        if (x.remark >= 0)
            bindStatic(ins, p(schema::Remark), remarks[x.remark]);
        if (x.father >= 0)
            bindStatic(ins, p(schema::Father), people[static_cast<size_t>(x.father)].name);
        if (x.mother >= 0)
            bindStatic(ins, p(schema::Mother), people[static_cast<size_t>(x.mother)].name);
        // Runs on across all marriages, so the slots have no gaps: 2 children from the first and 3
        // from the second fill slots 1 to 5.
        int child = 0;
        for (int k = 0; k < x.coupleCount; ++k) {
            const Couple& c = couples[static_cast<size_t>(x.couples[static_cast<size_t>(k)])];
            const int other = c.husband == static_cast<int>(i) ? c.wife : c.husband;
            bindStatic(ins, p(schema::spouseColumn(k + 1)), people[static_cast<size_t>(other)].name);
            if (c.startKnown)
                bindDate(ins, p(schema::marriageStartColumn(k + 1)), c.start);
            if (const qint32 end = f.marriageEnd(c))
                bindDate(ins, p(schema::marriageEndColumn(k + 1)), end);
            for (int j = 0; j < c.childCount; ++j)
                bindStatic(ins, p(schema::childColumn(++child)), people[static_cast<size_t>(c.firstChild + j)].name);
        }
        if (x.parentCouple >= 0) {
            const Couple& c = couples[static_cast<size_t>(x.parentCouple)];
            int sibling = 0;
            // Only children of the same couple count, not half-siblings. With children 41 to 44,
            // person 42 gets 41, 43 and 44 in slots 1 to 3.
            for (int j = c.firstChild; j < c.firstChild + c.childCount; ++j)
                if (j != static_cast<int>(i))
                    bindStatic(ins, p(schema::siblingColumn(++sibling)), people[static_cast<size_t>(j)].name);
        }
        ins.step();
        // No binding may survive into the next row, as columns that person lacks are skipped and
        // expected to be NULL.
        ins.reset();
    }
    execSql(db, QStringLiteral("COMMIT"));
}

} // namespace

// On a throw the unfinished file is not removed here; FamilyFixture() does that for its part file.
GenerationStats GenerateFamily(const QString& path, int n, quint32 seed)
{
    GenerationStats stats;
    QElapsedTimer clock;
    clock.start();
    FamilyBuilder family(n, seed);
    family.build();
    stats.buildSeconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;

    clock.restart();
    auto db = Database::CreateDatabase(path, /*withIndexes*/ false);
    // Belongs to db and must not be used after Close().
    sqlite3* h = sqliteHandle(*db);
    // A file being built is thrown away when anything fails, so it need not survive a crash
    // until it is complete; a large cache and worker threads speed up the index sorts.
    execSql(h, QStringLiteral("PRAGMA synchronous=OFF"));
    // A negative size is in KiB, so this is 256 MiB.
    execSql(h, QStringLiteral("PRAGMA cache_size=-262144"));
    execSql(h, QStringLiteral("PRAGMA temp_store=MEMORY"));
    execSql(h, QStringLiteral("PRAGMA threads=4"));
    writeRecords(h, family);
    stats.insertSeconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;

    clock.restart();
    // Building the indexes over finished rows sorts once, instead of updating them at each insert.
    db->BuildIndexes();
    execSql(h, QStringLiteral("PRAGMA synchronous=FULL"));
    db->Close();
    stats.indexSeconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;

    stats.people = static_cast<qint64>(family.people().size());
    stats.couples = static_cast<qint64>(family.couples().size());
    int firstYear = INT_MAX, lastYear = INT_MIN, generations = 0;
    for (const Person& x : family.people()) {
        const int y = QDate::fromJulianDay(x.birth).year();
        firstYear = std::min(firstYear, y);
        lastYear = std::max(lastYear, y);
        generations = std::max(generations, x.generation + 1);
    }
    // With no people the loop never ran, and the years would still be INT_MAX and INT_MIN.
    stats.firstBirthYear = stats.people ? firstYear : 0;
    stats.lastBirthYear = stats.people ? lastYear : 0;
    stats.generations = generations;
    return stats;
}
