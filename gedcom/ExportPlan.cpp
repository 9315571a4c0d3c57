#include "gedcom/ExportPlan.h"

#include "gedcom/LoneFamily.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <limits>

namespace gedcom {
namespace {

quint64 pairKey(int a, int b)
{
    const auto lo = static_cast<quint32>(std::min(a, b)), hi = static_cast<quint32>(std::max(a, b));
    return (static_cast<quint64>(lo) << 32) | hi;
}

template <typename List, typename T>
bool contains(const List& v, const T& x)
{
    return std::find(v.begin(), v.end(), x) != v.end();
}

class Planner {
public:
    explicit Planner(RelationTable relations) : t_(std::move(relations)) {}

    ExportPlan run();

private:
    struct Range {
        const int* from;
        const int* to;
        const int* begin() const { return from; }
        const int* end() const { return to; }
        size_t size() const { return static_cast<size_t>(to - from); }
        int operator[](size_t k) const { return from[k]; }
    };
    const RelationTable::Person& rec(int p) const { return t_.records[static_cast<size_t>(p)]; }
    Range range(quint32 from, quint32 to) const { return Range{t_.ids.data() + from, t_.ids.data() + to}; }
    Range spousesOf(int p) const { return range(rec(p).spouses, rec(p).children); }
    Range childrenOf(int p) const { return p < recorded_ ? range(rec(p).children, rec(p).siblings) : Range{nullptr, nullptr}; }
    Range siblingsOf(int p) const { return p < recorded_ ? range(rec(p).siblings, rec(p).end) : Range{nullptr, nullptr}; }
    int coupleFamily(int a, int b);
    int parentFamily(int father, int mother);
    int singleParentFamily(int parent, bool asFather);
    bool isFemale(int p) const { return p < recorded_ && rec(p).sex == RelationTable::Female; }
    bool isMale(int p) const { return p < recorded_ && rec(p).sex == RelationTable::Male; }
    int newFamily(int husband, int wife);

    RelationTable t_;
    ExportPlan plan_;
    int recorded_ = 0;
    QHash<quint64, int> pairFamily_;
    QHash<qint64, int> singleFamily_;
    std::vector<int> birthFamily_;
    std::vector<bool> rolesFixed_, datesSet_;
    std::vector<SmallIntList> members_; // per family, in the order they were added
};

int Planner::newFamily(int husband, int wife)
{
    PlannedFamily f;
    f.husband = husband;
    f.wife = wife;
    plan_.families.push_back(f);
    rolesFixed_.push_back(false);
    datesSet_.push_back(false);
    members_.emplace_back();
    return static_cast<int>(plan_.families.size()) - 1;
}

int Planner::coupleFamily(int a, int b)
{
    const quint64 key = pairKey(a, b);
    auto it = pairFamily_.constFind(key);
    if (it != pairFamily_.constEnd())
        return *it;
    // HUSB is the man, WIFE the woman; where the sexes do not tell, the person met first.
    const bool swap = (isFemale(a) && !isFemale(b)) || (isMale(b) && !isMale(a));
    const int f = swap ? newFamily(b, a) : newFamily(a, b);
    pairFamily_.insert(key, f);
    return f;
}

int Planner::parentFamily(int father, int mother)
{
    const int f = coupleFamily(father, mother);
    if (!rolesFixed_[static_cast<size_t>(f)]) {
        // The child's own record says who is the father.
        plan_.families[static_cast<size_t>(f)].husband = father;
        plan_.families[static_cast<size_t>(f)].wife = mother;
        rolesFixed_[static_cast<size_t>(f)] = true;
    }
    return f;
}

int Planner::singleParentFamily(int parent, bool asFather)
{
    // One as father and one as mother: a parent of no known sex may be named either way.
    const qint64 key = qint64(parent) * 2 + (asFather ? 1 : 0);
    auto it = singleFamily_.constFind(key);
    if (it != singleFamily_.constEnd())
        return *it;
    const int f = asFather ? newFamily(parent, -1) : newFamily(-1, parent);
    singleFamily_.insert(key, f);
    return f;
}

ExportPlan Planner::run()
{
    const int recorded = static_cast<int>(t_.records.size());
    recorded_ = recorded;
    plan_.recorded = recorded;
    plan_.namesWithoutRecord = static_cast<int>(t_.bareNames.size());
    const size_t people = static_cast<size_t>(t_.people());
    birthFamily_.resize(people, -1);
    plan_.childOf.resize(people);
    plan_.partnerIn.resize(people);

    // Couples, in each person's spouse order; the marriage dates from the first side met.
    for (int i = 0; i < recorded; ++i) {
        for (size_t k = 0; k < spousesOf(i).size(); ++k) {
            const size_t m = rec(i).marriages + k;
            const DateCell start = t_.marriageStart(m);
            const DateCell end = t_.marriageEnd(m);
            const int s = spousesOf(i)[k];
            if (s < 0 || s == i)
                continue;
            const int f = coupleFamily(i, s);
            PlannedFamily& fam = plan_.families[static_cast<size_t>(f)];
            fam.couple = true;
            if (!datesSet_[static_cast<size_t>(f)]) {
                fam.start = start;
                fam.end = end;
                datesSet_[static_cast<size_t>(f)] = true;
            }
            auto& mine = plan_.partnerIn[static_cast<size_t>(i)];
            if (!contains(mine, f))
                mine.push_back(f);
        }
    }

    // Every child in the family of its recorded parents.
    for (int c = 0; c < recorded; ++c) {
        const int father = rec(c).father;
        const int mother = rec(c).mother;
        int f = -1;
        if (father >= 0 && mother >= 0 && father != mother)
            f = parentFamily(father, mother);
        else if (father >= 0)
            f = singleParentFamily(father, true);
        else if (mother >= 0)
            f = singleParentFamily(mother, false);
        if (f < 0)
            continue;
        birthFamily_[static_cast<size_t>(c)] = f;
        members_[static_cast<size_t>(f)].push_back(c);
    }

    // Children a parent lists without the child naming that parent: with a spouse who
    // lists the child too, one family of the two; else a family of the parent alone.
    auto partnerOf = [&](int f, int p) {
        return f >= 0 && (plan_.families[static_cast<size_t>(f)].husband == p || plan_.families[static_cast<size_t>(f)].wife == p);
    };
    for (int p = 0; p < recorded; ++p) {
        for (int c : childrenOf(p)) {
            if (c < 0 || c == p)
                continue;
            const int bf = birthFamily_[static_cast<size_t>(c)];
            if (partnerOf(bf, p))
                continue;
            int f = -1;
            for (int s : spousesOf(p))
                if (s >= 0 && s != p && s != c && !partnerOf(bf, s) && contains(std::vector<int>(childrenOf(s).begin(), childrenOf(s).end()), c)) {
                    f = coupleFamily(p, s);
                    break;
                }
            if (f < 0)
                f = singleParentFamily(p, !isFemale(p));
            if (contains(members_[static_cast<size_t>(f)], c))
                continue;
            members_[static_cast<size_t>(f)].push_back(c);
            if (bf < 0)
                birthFamily_[static_cast<size_t>(c)] = f;
            else
                plan_.childOf[static_cast<size_t>(c)].push_back(f);
        }
    }

    // Who is recorded as brother or sister of whom, on either side.
    const auto related = [&](int a, int b) {
        return a != b && ((a < recorded && contains(siblingsOf(a), b)) || (b < recorded && contains(siblingsOf(b), a)));
    };

    // The order of children in a family: the father's child list, then the mother's,
    // then anyone else, so that each child's list of brothers and sisters reads as before.
    for (size_t f = 0; f < plan_.families.size(); ++f) {
        PlannedFamily& fam = plan_.families[f];
        const SmallIntList& m = members_[f];
        std::vector<int> ordered;
        ordered.reserve(m.size());
        for (int parent : {fam.husband, fam.wife}) {
            if (parent < 0)
                continue;
            for (int c : childrenOf(parent)) {
                if (c >= 0 && contains(m, c) && !contains(ordered, c))
                    ordered.push_back(c);
            }
        }
        for (int c : m)
            if (!contains(ordered, c))
                ordered.push_back(c);
        fam.children.assign(ordered.begin(), ordered.end());
    }
    // Children of the same parents who are not brothers and sisters of each other came from
    // different families (another marriage of the two, or of a parent with someone not
    // recorded): a family for each group, so that none of them becomes a brother or sister
    // of the others on the way back.
    const size_t planned = plan_.families.size();
    for (size_t f = 0; f < planned; ++f) {
        if (plan_.families[f].children.size() < 2)
            continue;
        std::vector<std::vector<int>> parts;
        for (int c : plan_.families[f].children) {
            auto fits = [&](const std::vector<int>& part) {
                return std::all_of(part.begin(), part.end(), [&](int d) { return related(c, d); });
            };
            const auto part = std::find_if(parts.begin(), parts.end(), fits);
            if (part == parts.end())
                parts.push_back({c});
            else
                part->push_back(c);
        }
        if (parts.size() < 2)
            continue;
        plan_.families[f].children.assign(parts.front().begin(), parts.front().end());
        const int husband = plan_.families[f].husband, wife = plan_.families[f].wife;
        for (size_t k = 1; k < parts.size(); ++k) {
            const int g = newFamily(husband, wife);
            for (int c : parts[k]) {
                if (birthFamily_[static_cast<size_t>(c)] == static_cast<int>(f))
                    birthFamily_[static_cast<size_t>(c)] = g;
                else
                    std::replace(plan_.childOf[static_cast<size_t>(c)].begin(), plan_.childOf[static_cast<size_t>(c)].end(), static_cast<int>(f), g);
            }
            plan_.families[static_cast<size_t>(g)].children.assign(parts[k].begin(), parts[k].end());
        }
    }

    // Brothers and sisters that no family of parents already joins.
    QSet<quint64> joined;
    std::vector<SmallIntList> open(people);
    for (int p = 0; p < recorded; ++p) {
        for (int q : siblingsOf(p)) {
            if (q < 0 || q == p)
                continue;
            const int bp = birthFamily_[static_cast<size_t>(p)];
            if (bp >= 0 && bp == birthFamily_[static_cast<size_t>(q)])
                continue;
            if (!contains(open[static_cast<size_t>(p)], q))
                open[static_cast<size_t>(p)].push_back(q);
            if (!contains(open[static_cast<size_t>(q)], p))
                open[static_cast<size_t>(q)].push_back(p);
        }
    }
    auto placeIn = [&](Range list, int who) {
        for (size_t k = 0; k < list.size(); ++k)
            if (list[k] == who)
                return k;
        return list.size();
    };
    std::vector<int> siblingGroups;
    for (size_t p = 0; p < open.size(); ++p) {
        const int self = static_cast<int>(p);
        for (int q : open[p]) {
            if (joined.contains(pairKey(self, q)))
                continue;
            // A group as large as the recorded relations allow: everyone in it is recorded
            // as brother or sister of everyone else, so the group adds no relation. It takes
            // the person's brothers and sisters joined by parents too, so that one family
            // holds them all instead of a family for every pair.
            std::vector<int> group{q};
            for (int r : siblingsOf(self)) {
                if (r < 0 || r == self || contains(group, r))
                    continue;
                bool fits = true;
                for (size_t g = 0; g < group.size() && fits; ++g)
                    fits = related(group[g], r);
                if (fits)
                    group.push_back(r);
            }
            // The others in the person's order; the person where the first of them has it,
            // so that the family reads in the order every member lists the others.
            std::stable_sort(group.begin(), group.end(), [&](int a, int b) { return placeIn(siblingsOf(self), a) < placeIn(siblingsOf(self), b); });
            size_t at = group.size() == 1 ? 0 : group.size(); // a pair: the person first
            for (size_t k = 0; k < group.size() && at == group.size(); ++k) {
                // Whether the person comes before group[k], as another member lists them.
                const size_t ref = k == 0 ? 1 : 0;
                if (ref < group.size()) {
                    const Range list = siblingsOf(group[ref]);
                    if (placeIn(list, self) < placeIn(list, group[k]))
                        at = k;
                }
            }
            group.insert(group.begin() + static_cast<std::ptrdiff_t>(at), self);
            for (size_t a = 0; a < group.size(); ++a)
                for (size_t b = a + 1; b < group.size(); ++b)
                    joined.insert(pairKey(group[a], group[b]));
            const int f = newFamily(-1, -1);
            siblingGroups.push_back(f);
            plan_.families[static_cast<size_t>(f)].children.assign(group.begin(), group.end());
            for (int g : group) {
                if (birthFamily_[static_cast<size_t>(g)] < 0)
                    birthFamily_[static_cast<size_t>(g)] = f;
                else
                    plan_.childOf[static_cast<size_t>(g)].push_back(f);
            }
        }
    }
    // A person's groups in the order of the person's own list of brothers and sisters.
    for (size_t c = 0; c < plan_.childOf.size() && !siblingGroups.empty(); ++c) {
        auto& of = plan_.childOf[c];
        if (of.size() < 2)
            continue;
        auto first = [&](int f) {
            size_t best = SIZE_MAX;
            if (plan_.families[static_cast<size_t>(f)].husband >= 0 || plan_.families[static_cast<size_t>(f)].wife >= 0)
                return best;
            for (int m : plan_.families[static_cast<size_t>(f)].children)
                if (m != static_cast<int>(c))
                    best = std::min(best, placeIn(siblingsOf(static_cast<int>(c)), m));
            return best;
        };
        std::stable_sort(of.begin(), of.end(), [&](int a, int b) { return first(a) < first(b); });
    }

    // Families of one partner without children, as the import kept them in the remarks.
    for (int p = 0; p < recorded; ++p)
        for (int k = rec(p).loneFamilies; k > 0; --k)
            isFemale(p) ? newFamily(-1, p) : newFamily(p, -1);

    // Further marriages of a couple, each a family of the two: a line on either side tells
    // it, and the same marriage told on both sides is one family.
    std::vector<int> marriedAgainIn; // per family from `againFrom` on: the couple's family
    const size_t againFrom = plan_.families.size();
    if (!t_.furtherMarriages.empty()) {
        struct Told {
            int mine = 0, theirs = 0, made = 0;
        };
        QHash<QString, Told> told; // by couple and dates; the lower person's lines are "mine"
        auto keyOf = [&](const RelationTable::FurtherMarriage& m, int spouse) {
            const DateCell& a = m.start;
            const DateCell& b = m.end;
            return QStringLiteral("%1 %2 %3").arg(pairKey(m.person, spouse)).arg(a.date.toJulianDay()).arg(b.date.toJulianDay());
        };
        auto spouseOf = [&](const RelationTable::FurtherMarriage& m) {
            const Range mine = spousesOf(m.person);
            const int s = m.slot < mine.size() ? mine[m.slot] : -1;
            return s == m.person ? -1 : s;
        };
        for (const auto& m : t_.furtherMarriages)
            if (const int s = spouseOf(m); s >= 0)
                ++(m.person < s ? told[keyOf(m, s)].mine : told[keyOf(m, s)].theirs);
        for (const auto& m : t_.furtherMarriages) {
            const int s = spouseOf(m);
            if (s < 0)
                continue;
            Told& t = told[keyOf(m, s)];
            if (t.made >= std::max(t.mine, t.theirs))
                continue;
            ++t.made;
            const int couple = coupleFamily(m.person, s);
            const int f = newFamily(plan_.families[static_cast<size_t>(couple)].husband, plan_.families[static_cast<size_t>(couple)].wife);
            PlannedFamily& fam = plan_.families[static_cast<size_t>(f)];
            fam.couple = true;
            fam.start = m.start;
            fam.end = m.end;
            marriedAgainIn.push_back(couple);
        }
    }

    // Pointers back: the birth family first; every partner of a family points to it.
    for (size_t c = 0; c < people; ++c)
        if (birthFamily_[c] >= 0)
            plan_.childOf[c].insert(plan_.childOf[c].begin(), birthFamily_[c]);
    for (size_t f = 0; f < plan_.families.size(); ++f)
        for (int p : {plan_.families[f].husband, plan_.families[f].wife})
            if (p >= 0 && !contains(plan_.partnerIn[static_cast<size_t>(p)], static_cast<int>(f)))
                plan_.partnerIn[static_cast<size_t>(p)].push_back(static_cast<int>(f));
    // A person's families in the order the importer reads spouses and children from them:
    // the couples in the order of the spouses, the families with children in the order of
    // the person's children, the two orders merged.
    for (int p = 0; p < recorded; ++p) {
        SmallIntList& mine = plan_.partnerIn[static_cast<size_t>(p)];
        if (mine.size() < 2)
            continue;
        const Range kids = childrenOf(p);
        std::vector<int> couples, byChild;
        std::vector<size_t> firstChild;
        for (int f : mine) {
            if (plan_.families[static_cast<size_t>(f)].couple)
                couples.push_back(f);
            size_t best = SIZE_MAX;
            for (int c : plan_.families[static_cast<size_t>(f)].children)
                best = std::min(best, placeIn(kids, c));
            if (!plan_.families[static_cast<size_t>(f)].children.empty())
                byChild.push_back(f);
            firstChild.push_back(best);
        }
        auto firstOf = [&](int f) { return firstChild[static_cast<size_t>(std::find(mine.begin(), mine.end(), f) - mine.begin())]; };
        std::stable_sort(byChild.begin(), byChild.end(), [&](int a, int b) { return firstOf(a) < firstOf(b); });
        std::vector<int> order;
        size_t a = 0, b = 0;
        auto emitted = [&](int f) { return contains(order, f); };
        while (a < couples.size() || b < byChild.size()) {
            if (a < couples.size() && emitted(couples[a])) {
                ++a;
                continue;
            }
            if (b < byChild.size() && emitted(byChild[b])) {
                ++b;
                continue;
            }
            if (a == couples.size())
                order.push_back(byChild[b++]);
            else if (b == byChild.size())
                order.push_back(couples[a++]);
            else if (couples[a] == byChild[b] || !contains(std::vector<int>(byChild.begin() + static_cast<std::ptrdiff_t>(b), byChild.end()), couples[a]))
                order.push_back(couples[a++]); // a couple whose children come later, or none
            else
                order.push_back(byChild[b++]);
        }
        for (int f : mine)
            if (!emitted(f))
                order.push_back(f);
        // A further marriage right after the couple's family, so that the spouses come back
        // in their order and the family holding their dates is the first of the two.
        const auto isAgain = [&](int f) { return f >= static_cast<int>(againFrom); };
        if (std::any_of(order.begin(), order.end(), isAgain)) {
            std::vector<int> again;
            std::copy_if(order.begin(), order.end(), std::back_inserter(again), isAgain);
            order.erase(std::remove_if(order.begin(), order.end(), isAgain), order.end());
            std::sort(again.begin(), again.end());
            for (int f : again) {
                auto at = std::find(order.begin(), order.end(), marriedAgainIn[static_cast<size_t>(f) - againFrom]);
                if (at != order.end())
                    ++at;
                while (at != order.end() && isAgain(*at))
                    ++at; // after the couple's further marriages placed before
                order.insert(at, f);
            }
        }
        mine.assign(order.begin(), order.end());
    }
    plan_.bareNames = std::move(t_.bareNames);
    return std::move(plan_);
}

} // namespace

SmallIntList& SmallIntList::operator=(const SmallIntList& o)
{
    if (this == &o)
        return *this;
    SmallIntList copy;
    for (int f : o)
        copy.push_back(f);
    swap(copy);
    return *this;
}

void SmallIntList::insert(const int* at, int family)
{
    const size_t pos = static_cast<size_t>(at - begin());
    if (size_ == 0) {
        one_ = family;
        size_ = 1;
        return;
    }
    const bool full = (size_ & (size_ - 1)) == 0; // the room is the next power of two
    if (!heap_ || full) {
        int* grown = new int[static_cast<size_t>(size_) * 2];
        std::copy(begin(), end(), grown);
        delete[] heap_;
        heap_ = grown;
    }
    std::copy_backward(heap_ + pos, heap_ + size_, heap_ + size_ + 1);
    heap_[pos] = family;
    ++size_;
}

PackedDate& PackedDate::operator=(const PackedDate& o)
{
    day_ = o.day_;
    odd_ = o.odd_ ? std::make_unique<DateCell>(*o.odd_) : nullptr;
    return *this;
}

PackedDate& PackedDate::operator=(const DateCell& d)
{
    odd_.reset();
    day_ = 0;
    if (d.date.isValid() && d.text.isNull() && d.date.toJulianDay() > 0)
        day_ = d.date.toJulianDay();
    else if (!d.isNull())
        odd_ = std::make_unique<DateCell>(d);
    return *this;
}

PackedDate::operator DateCell() const
{
    if (odd_)
        return *odd_;
    DateCell d;
    if (day_ > 0)
        d.date = QDate::fromJulianDay(day_);
    return d;
}

qint32 RelationTable::packed(const DateCell& d)
{
    if (d.isNull())
        return 0;
    const qint64 day = d.date.isValid() && d.text.isNull() ? d.date.toJulianDay() : 0;
    if (day > 0 && day < std::numeric_limits<qint32>::max())
        return static_cast<qint32>(day);
    oddDates_.push_back(d);
    return -static_cast<qint32>(oddDates_.size());
}

DateCell RelationTable::unpacked(qint32 v) const
{
    if (v < 0)
        return oddDates_[static_cast<size_t>(-v - 1)];
    DateCell d;
    if (v > 0)
        d.date = QDate::fromJulianDay(v);
    return d;
}

void RelationTable::shrink()
{
    records.shrink_to_fit();
    ids.shrink_to_fit();
    marriages_.shrink_to_fit();
}

ExportPlan planExport(RelationTable relations) { return Planner(std::move(relations)).run(); }

} // namespace gedcom
