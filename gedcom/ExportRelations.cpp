/*
 * Reads the family in two passes: the first numbers each record by its name, the second turns the
 * names in its relation columns into those numbers. A name that no record has becomes a bare
 * person numbered after the records, so the records must all be added before the first name is
 * resolved. The store and the rows in memory share one path: each gives addRelations a function
 * from column to cell, where a view without data means Null and an empty view with data means an
 * empty name. Each record's spouses, children and siblings land in one shared list of ids, and the
 * person keeps only the ranges.
 */
#include "gedcom/ExportRelations.h"

#include "db/DateTest.h"
#include "db/RecordStore.h"
#include "db/Schema.h"
#include "gedcom/LoneFamily.h"
#include "gedcom/Remarriage.h"

#include <QHashFunctions>
#include <array>
#include <cstring>

namespace gedcom {

void NameIndex::reserve(qsizetype names, qsizetype bytes)
{
    bytes_.reserve(bytes + names * static_cast<qsizetype>(kHeader));
    // The count stays a power of two so that a mask can pick the slot, and at least twice the
    // names: 100 names give 256 slots. It clears the slots, so it belongs before the first add.
    size_t count = 16;
    while (count < static_cast<size_t>(names) * 2)
        count *= 2;
    slots_.assign(count, 0);
}

QByteArrayView NameIndex::nameAt(size_t place) const
{
    qint32 length = 0;
    // Names of any length stand between the headers, so a header may be unaligned and is copied
    // out rather than read through a pointer. The view returned points into the block and holds
    // only until the next add.
    std::memcpy(&length, bytes_.constData() + place + sizeof(qint32), sizeof length);
    return QByteArrayView(bytes_.constData() + place + kHeader, length);
}

int NameIndex::idAt(size_t place) const
{
    qint32 id = 0;
    std::memcpy(&id, bytes_.constData() + place, sizeof id);
    return id;
}

namespace {

// Keeps the top 24 bits of the hash and clears the 40 bits below them, where a slot stores its
// place.
quint64 tagOf(size_t hash) { return static_cast<quint64>(hash >> 40) << 40; }

} // namespace

size_t NameIndex::slotOf(QByteArrayView name, size_t hash) const
{
    const size_t mask = slots_.size() - 1;
    const quint64 tag = tagOf(hash);
    constexpr quint64 placeMask = (quint64(1) << kPlaceBits) - 1;
    // Probes onward from the home slot until the name or a free slot turns up. It ends only
    // because add keeps at least half the slots free, and it needs a table that is not empty.
    // Places are stored plus one, so the name at place 0 is not taken for a free slot.
    for (size_t s = hash & mask;; s = (s + 1) & mask) {
        const quint64 v = slots_[s];
        if (v == 0 || ((v & ~placeMask) == tag && nameAt((v & placeMask) - 1) == name))
            return s;
    }
}

void NameIndex::grow()
{
    std::vector<quint64> old = std::move(slots_);
    slots_.assign(std::max<size_t>(16, old.size() * 2), 0);
    constexpr quint64 placeMask = (quint64(1) << kPlaceBits) - 1;
    for (quint64 v : old) {
        if (v == 0)
            continue;
        // A slot lacks the low bits of the hash that choose its position, so the name is hashed
        // again. The names are already distinct, so any free slot will do, and the value moves
        // unchanged.
        const size_t hash = qHash(nameAt((v & placeMask) - 1));
        size_t s = hash & (slots_.size() - 1);
        while (slots_[s] != 0)
            s = (s + 1) & (slots_.size() - 1);
        slots_[s] = v;
    }
}

void NameIndex::add(QByteArrayView name, int id)
{
    // Growing comes before the slot is looked up, since it moves every slot. With 16 slots the
    // ninth name doubles the table, as 9 * 2 is over 16.
    if (slots_.empty() || static_cast<size_t>(count_ + 1) * 2 > slots_.size())
        grow();
    const size_t hash = qHash(name);
    const size_t s = slotOf(name, hash);
    if (slots_[s] != 0)
        return;
    const size_t place = static_cast<size_t>(bytes_.size());
    const qint32 header[2] = {id, static_cast<qint32>(name.size())};
    bytes_.append(reinterpret_cast<const char*>(header), sizeof header);
    bytes_.append(name.data(), name.size());
    slots_[s] = tagOf(hash) | (place + 1);
    ++count_;
}

int NameIndex::find(QByteArrayView name) const
{
    if (slots_.empty())
        return -1;
    const quint64 v = slots_[slotOf(name, qHash(name))];
    return v == 0 ? -1 : idAt((v & ((quint64(1) << kPlaceBits) - 1)) - 1);
}

void NameIndex::prefetchSlot(QByteArrayView name) const
{
    if (!slots_.empty())
        __builtin_prefetch(&slots_[qHash(name) & (slots_.size() - 1)]);
}

void NameIndex::prefetchName(QByteArrayView name) const
{
    if (slots_.empty())
        return;
    // Looks at the home slot only, without probing. If the name was pushed further along, the hint
    // fetches another name's bytes and find still gives the right answer.
    const quint64 v = slots_[qHash(name) & (slots_.size() - 1)];
    if (v != 0)
        __builtin_prefetch(bytes_.constData() + (v & ((quint64(1) << kPlaceBits) - 1)) - 1);
}

void NameIndex::forEach(const std::function<void(QByteArrayView, int)>& visit) const
{
    for (size_t place = 0; place < static_cast<size_t>(bytes_.size());) {
        const QByteArrayView name = nameAt(place);
        visit(name, idAt(place));
        // Steps over the header and the name: one of 5 bytes takes 13. The visitor must not add to
        // this same index, because the view it holds would dangle if the block moved.
        place += kHeader + static_cast<size_t>(name.size());
    }
}

QByteArray comparableUtf8(QByteArrayView name)
{
    if (name.isValidUtf8())
        return QByteArray::fromRawData(name.data(), name.size());
    return QString::fromUtf8(name).toUtf8();
}

namespace {

QByteArray folded(QByteArrayView name) { return QString::fromUtf8(name).toCaseFolded().toUtf8(); }

} // namespace

NameResolver::NameResolver(qsizetype records) { exact_.reserve(records, records * 24); }

void NameResolver::addRecord(QByteArrayView name, int id)
{
    exact_.add(comparableUtf8(name), id);
    // Bare people are numbered from here. A record whose name is a duplicate still takes its
    // number, though lookups find the first one.
    records_ = id + 1;
}

int NameResolver::resolve(QByteArrayView name)
{
    if (name.isEmpty())
        return -1;
    const QByteArray n = comparableUtf8(name);
    // An exact match wins over one by letter case: with records "Ann Lee" as 0 and "ann lee" as 1,
    // "ann lee" gives 1, while "ANN LEE" gives 0, the first added under the folded name.
    const int id = exact_.find(n);
    if (id >= 0)
        return id;
    // The names in relation columns are looked up as FindIndividual does: letter case aside.
    // Only a name no record has exactly needs the folded names; most files have none.
    if (!folded_) {
        folded_ = std::make_unique<NameIndex>();
        folded_->reserve(exact_.size(), 0);
        exact_.forEach([&](QByteArrayView recorded, int person) { folded_->add(folded(recorded), person); });
    }
    const QByteArray f = folded(n);
    const int byFold = folded_->find(f);
    if (byFold >= 0)
        return byFold;
    // With 100 records and two bare names so far, the next is 102. It goes into both indexes, so
    // the same name met later, even in other letter case, finds this person instead of making
    // another.
    const int bare = records_ + static_cast<int>(bare_.size());
    bare_.push_back(QString::fromUtf8(n));
    exact_.add(n, bare);
    folded_->add(f, bare);
    return bare;
}

void NameResolver::resolveAll(const QByteArrayView* names, size_t count, std::vector<int>& out)
{
    for (size_t i = 0; i < count; ++i)
        exact_.prefetchSlot(names[i]);
    for (size_t i = 0; i < count; ++i)
        exact_.prefetchName(names[i]);
    // Every name appends exactly one id, -1 for an empty one, so the caller can find its names
    // again by position.
    for (size_t i = 0; i < count; ++i)
        out.push_back(resolve(names[i]));
}

DateCell dateCellOf(QByteArrayView cell)
{
    DateCell d;
    const char* p = cell.data();
    if (!p)
        return d;
    const int n = static_cast<int>(cell.size());
    // The stored form is ISO "yyyy-mm-dd"; read it by hand from the bytes, as every record
    // has dates.
    auto digits = [&](int from, int count, int& out) {
        out = 0;
        for (int k = from; k < from + count; ++k) {
            if (p[k] < '0' || p[k] > '9')
                return false;
            out = out * 10 + (p[k] - '0');
        }
        return true;
    };
    int y = 0, m = 0, dd = 0;
    // The length is tested first, which keeps the fixed positions inside the cell.
    if (n == 10 && p[4] == '-' && p[7] == '-' && digits(0, 4, y) && digits(5, 2, m) && digits(8, 2, dd)) {
        const QDate iso(y, m, dd);
        // Digits alone do not make a date: "2023-02-30" gets this far, is not valid and goes on to
        // the readings below.
        if (iso.isValid()) {
            d.date = iso;
            return d;
        }
    }
    const QString text = QString::fromUtf8(p, n);
    if (text.size() == 10 && text[4] == QLatin1Char('-') && text[7] == QLatin1Char('-')) {
        bool yo = false, mo = false, ddo = false;
        const QDate iso(QStringView(text).left(4).toInt(&yo), QStringView(text).mid(5, 2).toInt(&mo), QStringView(text).mid(8, 2).toInt(&ddo));
        if (yo && mo && ddo && iso.isValid()) {
            d.date = iso;
            return d;
        }
    }
    if (auto v = datetest::fromValue(text))
        d.date = *v;
    else
        d.text = text;
    return d;
}

namespace {

RelationTable::Sex sexOf(QByteArrayView v)
{
    if (v == QByteArrayView("Male"))
        return RelationTable::Male;
    if (v == QByteArrayView("Female"))
        return RelationTable::Female;
    if (!v.data())
        return RelationTable::Other;
    const QString s = QString::fromUtf8(v);
    if (s.compare(QLatin1String("Female"), Qt::CaseInsensitive) == 0)
        return RelationTable::Female;
    if (s.compare(QLatin1String("Male"), Qt::CaseInsensitive) == 0)
        return RelationTable::Male;
    return RelationTable::Other;
}

// One record's relations as the plan reads them, from a source of its cells (null for Null).
// The further marriages a remark tells with a spouse in the record's slots.
template <typename Cell>
void addFurtherMarriages(RelationTable& t, QByteArrayView remark, quint32 spouses, const Cell& cell)
{
    static const QByteArray label = QByteArrayLiteral("Married again with ");
    // Searching the bytes first spares decoding the remarks that tell of no further marriage.
    if (spouses == 0 || remark.size() < label.size() || remark.indexOf(label) < 0)
        return;
    for (const Remarriage& r : remarriagesIn(QString::fromUtf8(remark))) {
        const QByteArray spouse = r.spouse.toUtf8();
        // The name must equal the cell byte for byte, without the resolver's letter case rule. The
        // first matching slot takes the marriage, and one whose spouse is in no slot is left out.
        // Slots count from 0 and columns from 1, so slot 0 is the first spouse column.
        for (quint32 k = 0; k < spouses; ++k)
            if (cell(schema::spouseColumn(static_cast<int>(k) + 1)) == QByteArrayView(spouse)) {
                RelationTable::FurtherMarriage m;
                m.person = static_cast<int>(t.records.size());
                m.slot = k;
                m.start.date = r.start;
                m.end.date = r.end;
                t.furtherMarriages.push_back(std::move(m));
                break;
            }
    }
}

template <typename Cell>
void addRelations(RelationTable& t, NameResolver& names, QByteArrayView sex, QByteArrayView remark, int loneFamilies, const Cell& cell)
{
    // The names in the order the plan has always resolved them: father, mother, then the
    // spouses, children and siblings, each group up to its first Null slot.
    std::array<QByteArrayView, 2 + schema::MaxSpouses + schema::MaxChildren + schema::MaxSiblings> named;
    size_t n = 0;
    // Both parents take a place even when Null, resolving to -1, so the first two ids are always
    // theirs.
    named[n++] = cell(schema::Father);
    named[n++] = cell(schema::Mother);
    const auto group = [&](int count, int (*column)(int)) {
        const size_t from = n;
        for (int k = 1; k <= count; ++k) {
            const QByteArrayView c = cell(column(k));
            // Only Null ends a group. An empty name keeps its slot with the id -1, so later
            // spouses stay in step with their marriage dates.
            if (!c.data())
                break;
            named[n++] = c;
        }
        return static_cast<quint32>(n - from);
    };
    const quint32 spouses = group(schema::MaxSpouses, &schema::spouseColumn);
    const quint32 children = group(schema::MaxChildren, &schema::childColumn);
    group(schema::MaxSiblings, &schema::siblingColumn);

    RelationTable::Person p;
    p.sex = sexOf(sex);
    p.loneFamilies = static_cast<quint8>(std::min(loneFamilies, 255));
    const size_t base = t.ids.size();
    names.resolveAll(named.data(), n, t.ids);
    p.father = t.ids[base];
    p.mother = t.ids[base + 1];
    // The parents' ids leave the list before the ranges are set. With 10 ids before, two spouses,
    // three children and one sibling, 8 are appended and 2 erased: spouses start at 10, children
    // at 12, siblings at 15, and the end is 16.
    t.ids.erase(t.ids.begin() + static_cast<qsizetype>(base), t.ids.begin() + static_cast<qsizetype>(base) + 2);
    p.spouses = static_cast<quint32>(base);
    p.children = p.spouses + spouses;
    p.siblings = p.children + children;
    p.end = static_cast<quint32>(t.ids.size());
    p.marriages = static_cast<quint32>(t.marriages());
    // One pair of dates for each spouse slot, even without dates, so that the person's slot k has
    // its marriage at marriages + k.
    for (int k = 1; k <= static_cast<int>(spouses); ++k) {
        const DateCell start = dateCellOf(cell(schema::marriageStartColumn(k)));
        t.addMarriage(start, dateCellOf(cell(schema::marriageEndColumn(k))));
    }
    // Must come before the record is pushed, as it takes the number of records so far as this
    // person's number.
    addFurtherMarriages(t, remark, spouses, cell);
    t.records.push_back(p);
}

// Most remarks are no lone family's: only those that hold its line are read as text.
int loneFamiliesOf(QByteArrayView remark)
{
    static const QByteArray line = loneFamilyLine().toUtf8();
    if (remark.size() < line.size() || remark.indexOf(line) < 0)
        return 0;
    return loneFamiliesIn(QString::fromUtf8(remark));
}

QList<int> relationColumns()
{
    // Sex and Remark must stay first: readRelations takes them by their positions 0 and 1, the
    // rest by column.
    QList<int> cols{schema::Sex, schema::Remark, schema::Father, schema::Mother};
    for (int k = 1; k <= schema::MaxSpouses; ++k)
        cols << schema::spouseColumn(k) << schema::marriageStartColumn(k) << schema::marriageEndColumn(k);
    for (int k = 1; k <= schema::MaxChildren; ++k)
        cols << schema::childColumn(k);
    for (int k = 1; k <= schema::MaxSiblings; ++k)
        cols << schema::siblingColumn(k);
    return cols;
}

QByteArrayView viewOf(const QString& s, QByteArray& buffer)
{
    if (s.isNull())
        return {};
    buffer = s.toUtf8();
    // An empty string gets a pointer to no bytes rather than a null one, which would read as Null
    // and end a group of names early. Otherwise the view lives only as long as the buffer is left
    // alone.
    return buffer.isNull() ? QByteArrayView("", 0) : QByteArrayView(buffer);
}

} // namespace

RelationTable readRelations(RecordStore& store, const std::function<void()>& tick,
                            const std::function<void(int, QByteArrayView)>& eachName)
{
    const qsizetype count = store.recordCount();
    NameResolver names(count);
    int id = 0;
    store.scan({schema::Name}, [&](const StoredRow& row) {
        if (eachName)
            eachName(id, row.cell(0));
        names.addRecord(row.cell(0), id++);
        tick();
    });
    RelationTable t;
    t.records.reserve(static_cast<size_t>(id));
    const QList<int> cols = relationColumns();
    // Where each column is in the row read.
    std::array<int, schema::ColumnCount> at{};
    // Every column addRelations asks for must be in relationColumns, or its position stays -1.
    at.fill(-1);
    for (int i = 0; i < cols.size(); ++i)
        at[static_cast<size_t>(cols[i])] = i;
    // A record's number here is the count of those pushed before it, so it fits the names only
    // because both scans go through the store in the same order.
    store.scan(cols, [&](const StoredRow& row) {
        if (static_cast<qsizetype>(t.records.size()) >= id)
            return; // a record added since the names were read has no number
        addRelations(t, names, row.cell(0), row.cell(1), loneFamiliesOf(row.cell(1)), [&](int column) { return row.cell(at[static_cast<size_t>(column)]); });
        tick();
    });
    // Taken only after the last name is resolved, since new bare numbers are counted from this
    // list.
    t.bareNames = names.takeBareNames();
    t.shrink();
    return t;
}

RelationTable relationsOf(const std::vector<PersonRow>& rows)
{
    NameResolver names(static_cast<qsizetype>(rows.size()));
    QByteArray buffer;
    for (size_t i = 0; i < rows.size(); ++i)
        names.addRecord(viewOf(rows[i].name, buffer), static_cast<int>(i));
    RelationTable t;
    for (const PersonRow& r : rows) {
        QByteArray sex;
        const QByteArrayView sexView = viewOf(r.sex, sex);
        // Each cell's bytes live through the record, as a stored row's do.
        std::array<QByteArray, schema::ColumnCount> cellBytes;
        const auto cell = [&](int column) -> QByteArrayView {
            // A buffer for each column, since addRelations gathers all the names before resolving
            // them; in a shared one the mother's name would overwrite the father's.
            QByteArray& b = cellBytes[static_cast<size_t>(column)];
            if (column == schema::Father)
                return viewOf(r.father, b);
            if (column == schema::Mother)
                return viewOf(r.mother, b);
            for (int k = 1; k <= schema::MaxSpouses; ++k) {
                const DateCell* d = column == schema::marriageStartColumn(k) ? &r.marriageStart[static_cast<size_t>(k - 1)]
                                    : column == schema::marriageEndColumn(k) ? &r.marriageEnd[static_cast<size_t>(k - 1)]
                                                                             : nullptr;
                if (d)
                    return d->date.isValid() ? viewOf(datetest::storage(d->date), b) : viewOf(d->text, b);
                if (column == schema::spouseColumn(k))
                    return viewOf(r.spouses[static_cast<size_t>(k - 1)], b);
            }
            for (int k = 1; k <= schema::MaxChildren; ++k)
                if (column == schema::childColumn(k))
                    return static_cast<size_t>(k) <= r.children.size() ? viewOf(r.children[static_cast<size_t>(k - 1)], b) : QByteArrayView();
            for (int k = 1; k <= schema::MaxSiblings; ++k)
                if (column == schema::siblingColumn(k))
                    return static_cast<size_t>(k) <= r.siblings.size() ? viewOf(r.siblings[static_cast<size_t>(k - 1)], b) : QByteArrayView();
            return {};
        };
        QByteArray remark;
        addRelations(t, names, sexView, viewOf(r.remark, remark), loneFamiliesIn(r.remark), cell);
    }
    t.bareNames = names.takeBareNames();
    return t;
}

} // namespace gedcom
