#pragma once
// The export's first reading of the family: the names, then each record's relations
// resolved to people, as the plan needs them (ExportPlan.h). Two scans of the store that
// keep a few words a person and the names' bytes, never the records themselves.
#include "gedcom/ExportPlan.h"
#include "gedcom/FamilyRows.h"

#include <QByteArray>
#include <QByteArrayView>
#include <functional>
#include <memory>
#include <vector>

class RecordStore;
class StoredRow;

namespace gedcom {

// The names of the people, as UTF-8, found by their exact text: one block of bytes and a
// table of numbers, a few dozen bytes a name where a hash of strings took well over a hundred.
class NameIndex {
public:
    void reserve(qsizetype names, qsizetype bytes);
    // Adds `name` as person `id` unless the name is there already (the first one keeps it).
    void add(QByteArrayView name, int id);
    // The person named `name` exactly; -1 for none.
    int find(QByteArrayView name) const;
    qsizetype size() const { return count_; }
    // Every name with its person, in the order they were added.
    void forEach(const std::function<void(QByteArrayView name, int id)>& visit) const;
    // Asks the memory for what find(name) will read first: its slot, then (once the slot is
    // in) the name it points to. Finding the few names of a record together, each asked for
    // before the first is looked up, waits for memory once instead of once a name.
    void prefetchSlot(QByteArrayView name) const;
    void prefetchName(QByteArrayView name) const;

private:
    // Each name is its person, its length and its bytes in `bytes_`; a slot holds a part of
    // the name's hash above the place where it starts, so that a lookup reads one slot and,
    // only when the hash agrees, one name.
    static constexpr int kPlaceBits = 40;
    static constexpr size_t kHeader = 2 * sizeof(qint32);
    void grow();
    size_t slotOf(QByteArrayView name, size_t hash) const;
    QByteArrayView nameAt(size_t place) const;
    int idAt(size_t place) const;

    QByteArray bytes_;
    qsizetype count_ = 0;
    std::vector<quint64> slots_; // 0 for a free slot
};

// How a relation's name finds its person: exactly, else letter case aside as FindIndividual
// does (the folded names are made only once a name has no exact match), else a bare person
// is added for it. The same order of lookups as the names stand in the records gives the
// bare people the same numbers.
class NameResolver {
public:
    explicit NameResolver(qsizetype records);
    // Person `id` is the record named `name`; records come in store order.
    void addRecord(QByteArrayView name, int id);
    // -1 for an empty name.
    int resolve(QByteArrayView name);
    // Resolves `names` in their order into `out`, reading the memory for all of them at once.
    void resolveAll(const QByteArrayView* names, size_t count, std::vector<int>& out);
    std::vector<QString> takeBareNames() { return std::move(bare_); }

private:
    NameIndex exact_;
    std::unique_ptr<NameIndex> folded_;
    int records_ = 0;
    std::vector<QString> bare_;
};

// `name` as the export compares it: as QString would read it, so that bytes that are no
// UTF-8 compare as the characters they stand for.
QByteArray comparableUtf8(QByteArrayView name);

// Reads the relation table of every record of `store`; `tick` is told of every record read
// (it may throw to stop), `eachName` of every record's name with its person.
RelationTable readRelations(RecordStore& store, const std::function<void()>& tick,
                            const std::function<void(int id, QByteArrayView name)>& eachName = {});

// The same table from records already in memory.
RelationTable relationsOf(const std::vector<PersonRow>& rows);

// A date column's stored bytes as the export reads them.
DateCell dateCellOf(QByteArrayView cell);

} // namespace gedcom
