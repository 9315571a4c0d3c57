/*
 * Builds random people for tests: family() makes founders, pairs them off generation by
 * generation, and turns the whole population into fixture records at the end. While the tree
 * grows, people are handled by their index in one shared vector, but their relations are stored as
 * names. Marriages, children and sibling groups are written on both sides as they arise, so no
 * later pass has to complete them. The random choices share one seeded generator, so adding or
 * moving a draw changes the data after it.
 */
#pragma once
// Generated families whose relations are written on both sides, as the program's own
// commands write them: couples with their marriage periods, children in each parent's
// list (a parent's children grouped by marriage, in the order of the spouses), brothers
// and sisters as the other children of the same couple, groups of brothers and sisters
// without recorded parents, and the person's own data with awkward remarks.
#include "tests/support/TestSupport.h"

#include <QDate>
#include <QRandomGenerator>
#include <QStringList>
#include <vector>

namespace familygen {

// Entry k of spouses, starts and ends describes the same marriage, with an invalid date where none
// is recorded. Founders and newcomers keep father and mother empty.
struct Person {
    QString name, sex, bornPlace, deadPlace, remark, father, mother;
    QDate born, died;
    std::vector<QString> spouses;
    std::vector<QDate> starts, ends;
    std::vector<QString> children, siblings;
};

class Generator {
public:
    explicit Generator(quint32 seed) : rng_(seed) {}

    // People accumulate in people_, so a second call on the same object returns the earlier ones
    // too. Sibling links join founders i and i + 2, who have the same sex and so can't become a
    // couple; with 10 founders these are 0 and 2, 7 and 9.
    QList<FixtureRecord> family(int founders, int generations)
    {
        std::vector<int> single;
        for (int i = 0; i < founders; ++i)
            single.push_back(newPerson(i % 2 == 0 ? QStringLiteral("Male") : QStringLiteral("Female")));
        // Some founders are brothers and sisters without recorded parents.
        for (size_t i = 0; i + 2 < single.size(); i += 7)
            linkSiblings({single[i], single[i + 2]});
        for (int g = 0; g < generations; ++g) {
            std::vector<int> next;
            std::vector<int> men, women;
            for (int p : single)
                (people_[static_cast<size_t>(p)].sex == QLatin1String("Male") ? men : women).push_back(p);
            // Pairing goes by position. With 4 men and 3 women the fourth man stays unmarried: he
            // is still in the output, but isn't considered again once single is replaced.
            for (size_t k = 0; k < men.size() && k < women.size(); ++k) {
                const int m = men[k], w = women[k];
                std::vector<int> kids = marry(m, w);
                next.insert(next.end(), kids.begin(), kids.end());
                // Now and then a widower marries again and has more children.
                if (pick(4) == 0) {
                    const int w2 = newPerson(QStringLiteral("Female"));
                    // Has to follow the first marry() call: children are appended, so this order
                    // keeps his list grouped by marriage. Half-siblings get no sibling link.
                    std::vector<int> more = marry(m, w2);
                    next.insert(next.end(), more.begin(), more.end());
                }
            }
            // Newcomers without parents keep a generation from depending on births alone: 10
            // founders add 3, a man, a woman and a man.
            for (int i = 0; i < founders / 3; ++i)
                next.push_back(newPerson(i % 2 == 0 ? QStringLiteral("Male") : QStringLiteral("Female")));
            single = next;
        }
        QList<FixtureRecord> out;
        for (const Person& p : people_)
            out << record(p);
        return out;
    }

private:
    // Gives 0 to n - 1, so pick(4) == 0 holds about one time in four.
    int pick(int n) { return static_cast<int>(rng_.bounded(n)); }

    // Stopping at day 28 keeps the date valid in every month.
    QDate someDate() { return QDate(1700 + pick(300), 1 + pick(12), 1 + pick(28)); }

    int newPerson(const QString& sex)
    {
        static const QStringList men = {QStringLiteral("John"), QStringLiteral("Jürgen"), QStringLiteral("Łukasz"), QStringLiteral("Sean"), QStringLiteral("José María")};
        static const QStringList women = {QStringLiteral("Mary"), QStringLiteral("Zoë"), QStringLiteral("Ågot"), QStringLiteral("Anne-Marie"), QStringLiteral("Siobhán")};
        static const QStringList surnames = {QStringLiteral("Smith"), QStringLiteral("Müller"), QStringLiteral("O'Neil"), QStringLiteral("Żółć"), QStringLiteral("Berg")};
        static const QStringList places = {QStringLiteral("Boston"), QStringLiteral("Zürich, Switzerland"), QStringLiteral("Łódź"), QStringLiteral(""), QStringLiteral("St. John's")};
        Person p;
        const QStringList& given = sex == QLatin1String("Male") ? men : women;
        // The index in the middle makes each name unique, which the relations need because they
        // refer to people by name alone.
        p.name = QStringLiteral("%1 %2 %3").arg(given[pick(given.size())]).arg(people_.size()).arg(surnames[pick(surnames.size())]);
        p.sex = sex;
        if (pick(5) != 0)
            p.born = someDate();
        if (pick(3) == 0)
            p.bornPlace = places[pick(places.size())].isEmpty() ? QStringLiteral("Hull") : places[pick(places.size())];
        if (pick(4) == 0)
            p.died = someDate();
        if (pick(6) == 0)
            p.deadPlace = QStringLiteral("Cork");
        switch (pick(6)) {
        case 0:
            p.remark = QStringLiteral("A farmer.");
            break;
        case 1:
            p.remark = QStringLiteral("First line\n  indented second line\n\nafter a blank line, mail: a@b.org, @start");
            break;
        case 2: {
            // A line far over 255 bytes, with characters of two, three and four bytes and @.
            QString line;
            // One round adds 38 bytes of UTF-8, so the loop ends after 19 rounds with 722 bytes.
            while (line.toUtf8().size() < 700)
                line += QStringLiteral("Grüße aus Łódź 東京 \U0001F333 @home ");
            p.remark = QStringLiteral("@") + line + QStringLiteral("\nend");
            break;
        }
        default:
            break;
        }
        // This may move the vector's contents, so no Person reference may be kept across a call to
        // newPerson(). The returned index stays good because people are never removed.
        people_.push_back(p);
        return static_cast<int>(people_.size()) - 1;
    }

    std::vector<int> marry(int m, int w)
    {
        const QDate start = pick(3) ? someDate() : QDate();
        const QDate end = pick(4) == 0 ? someDate() : QDate();
        // Both dates are pushed even when invalid; otherwise later marriages would no longer line
        // up with spouses.
        for (auto [a, b] : {std::pair{m, w}, std::pair{w, m}}) {
            Person& p = people_[static_cast<size_t>(a)];
            p.spouses.push_back(people_[static_cast<size_t>(b)].name);
            p.starts.push_back(start);
            p.ends.push_back(end);
        }
        std::vector<int> kids;
        const int n = pick(5);
        for (int k = 0; k < n; ++k) {
            const int c = newPerson(pick(2) ? QStringLiteral("Male") : QStringLiteral("Female"));
            people_[static_cast<size_t>(c)].father = people_[static_cast<size_t>(m)].name;
            people_[static_cast<size_t>(c)].mother = people_[static_cast<size_t>(w)].name;
            people_[static_cast<size_t>(m)].children.push_back(people_[static_cast<size_t>(c)].name);
            people_[static_cast<size_t>(w)].children.push_back(people_[static_cast<size_t>(c)].name);
            kids.push_back(c);
        }
        linkSiblings(kids);
        return kids;
    }

    // Appends without looking for an existing link, so a group may be passed only once. Of three
    // people, each gets the other two.
    void linkSiblings(const std::vector<int>& group)
    {
        for (int a : group)
            for (int b : group)
                if (a != b)
                    people_[static_cast<size_t>(a)].siblings.push_back(people_[static_cast<size_t>(b)].name);
    }

    // Empty texts and invalid dates leave their column out. Numbered columns count from 1, so
    // spouses[0] goes to Spouse1. A man marries at most twice, with up to four children each time,
    // so the limits of 5 and 15 cut nothing off and links stay complete on both sides.
    static FixtureRecord record(const Person& p)
    {
        FixtureRecord r{{QStringLiteral("Name"), p.name}, {QStringLiteral("Sex"), p.sex}};
        auto put = [&](const QString& column, const QString& v) {
            if (!v.isEmpty())
                r.insert(column, v);
        };
        put(QStringLiteral("BornPlace"), p.bornPlace);
        put(QStringLiteral("DeadPlace"), p.deadPlace);
        put(QStringLiteral("Remark"), p.remark);
        put(QStringLiteral("Father"), p.father);
        put(QStringLiteral("Mother"), p.mother);
        if (p.born.isValid())
            r.insert(QStringLiteral("BirthDay"), p.born);
        if (p.died.isValid())
            r.insert(QStringLiteral("DeathDay"), p.died);
        for (size_t k = 0; k < p.spouses.size() && k < 5; ++k) {
            r.insert(QStringLiteral("Spouse%1").arg(k + 1), p.spouses[k]);
            if (p.starts[k].isValid())
                r.insert(QStringLiteral("MarriageStart%1").arg(k + 1), p.starts[k]);
            if (p.ends[k].isValid())
                r.insert(QStringLiteral("MarriageEnd%1").arg(k + 1), p.ends[k]);
        }
        for (size_t k = 0; k < p.children.size() && k < 15; ++k)
            r.insert(QStringLiteral("Child%1").arg(k + 1), p.children[k]);
        for (size_t k = 0; k < p.siblings.size() && k < 15; ++k)
            r.insert(QStringLiteral("Sibling%1").arg(k + 1), p.siblings[k]);
        return r;
    }

    QRandomGenerator rng_;
    std::vector<Person> people_;
};

} // namespace familygen
