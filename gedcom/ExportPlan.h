#pragma once
// How a family file's records become GEDCOM families. The file keeps every relation by
// name on both persons; GEDCOM keeps families (FAM) that persons point to. The plan
// makes a family for every couple and for every set of children with their recorded
// parents, and puts brothers and sisters the parents do not already join (those
// without recorded parents, half brothers and sisters) into families of children only.
#include "gedcom/FamilyRows.h"

#include <QString>
#include <memory>
#include <utility>
#include <vector>

namespace gedcom {

// What the plan reads of the records: each record's relations resolved to people, its
// sex, and the dates of each of its marriages; a few words a person, never the records
// themselves. People are numbered as the export writes them: the records in store order,
// then a bare person for each name no record has, in the order they were met.
struct RelationTable {
    enum Sex : quint8 {
        Other,
        Male,
        Female
    };
    struct Person {
        int father = -1, mother = -1;                             // -1: none
        quint32 spouses = 0, children = 0, siblings = 0, end = 0; // ranges of `ids`
        quint32 marriages = 0;                                    // the first spouse's dates: marriageStart(marriages)
        Sex sex = Other;
        quint8 loneFamilies = 0; // families of this partner alone the remarks keep (LoneFamily.h)
    };
    std::vector<Person> records;
    // A further marriage of a record with the spouse in one of its slots, as its remarks
    // tell it (Remarriage.h); few families have one.
    struct FurtherMarriage {
        int person = -1;
        quint32 slot = 0; // among the person's spouses
        DateCell start, end;
    };
    std::vector<FurtherMarriage> furtherMarriages;
    // The spouse, child and sibling slots up to each group's first Null; -1 for an empty name.
    std::vector<int> ids;
    std::vector<QString> bareNames;
    int people() const { return static_cast<int>(records.size() + bareNames.size()); }

    // The marriage dates of each spouse slot in `ids`, in the same order.
    void addMarriage(const DateCell& start, const DateCell& end) { marriages_.push_back({packed(start), packed(end)}); }
    DateCell marriageStart(size_t m) const { return unpacked(marriages_[m].start); }
    DateCell marriageEnd(size_t m) const { return unpacked(marriages_[m].end); }
    size_t marriages() const { return marriages_.size(); }
    // Gives back the room the reading kept for growing.
    void shrink();

private:
    // A date as its day number; 0 for Null; below 0 a place in `oddDates_` (text, far years).
    struct Marriage {
        qint32 start, end;
    };
    qint32 packed(const DateCell& d);
    DateCell unpacked(qint32 v) const;
    std::vector<Marriage> marriages_;
    std::vector<DateCell> oddDates_;
};

// A few numbers, such as the families of one person: most have one or two, so the first is
// kept in place and only a second one takes room of its own (a vector each took 56 bytes
// and more a person).
class SmallIntList {
public:
    SmallIntList() = default;
    SmallIntList(const SmallIntList& o) { *this = o; }
    SmallIntList(SmallIntList&& o) noexcept { swap(o); }
    SmallIntList& operator=(const SmallIntList& o);
    SmallIntList& operator=(SmallIntList&& o) noexcept
    {
        swap(o);
        return *this;
    }
    ~SmallIntList() { delete[] heap_; }

    const int* begin() const { return heap_ ? heap_ : &one_; }
    const int* end() const { return begin() + size_; }
    int* begin() { return heap_ ? heap_ : &one_; }
    int* end() { return begin() + size_; }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    int operator[](size_t i) const { return begin()[i]; }
    void push_back(int family) { insert(end(), family); }
    void insert(const int* at, int family);
    template <typename It>
    void assign(It from, It to)
    {
        *this = SmallIntList();
        for (; from != to; ++from)
            push_back(*from);
    }

private:
    void swap(SmallIntList& o) noexcept
    {
        std::swap(heap_, o.heap_);
        std::swap(size_, o.size_);
        std::swap(one_, o.one_);
    }
    int* heap_ = nullptr; // from the second family on; room for the next power of two
    quint32 size_ = 0;
    int one_ = -1;
};

// A family's marriage date in half the room of a DateCell: the day, Null, or (rarely: text
// in a date column, a year beyond the calendar's usual range) a DateCell of its own.
class PackedDate {
public:
    PackedDate() = default;
    PackedDate(const PackedDate& o) { *this = o; }
    PackedDate(PackedDate&&) noexcept = default;
    PackedDate& operator=(const PackedDate& o);
    PackedDate& operator=(PackedDate&&) noexcept = default;
    PackedDate& operator=(const DateCell& d);
    bool isNull() const { return day_ == 0 && !odd_; }
    operator DateCell() const;

private:
    qint64 day_ = 0; // the Julian day, 0 for none
    std::unique_ptr<DateCell> odd_;
};

struct PlannedFamily {
    int husband = -1, wife = -1; // people
    bool couple = false;         // the two are each other's spouses (not only parents of a child)
    PackedDate start, end;
    SmallIntList children;
};

struct ExportPlan {
    int recorded = 0;               // people 0 .. recorded - 1 are the records
    std::vector<QString> bareNames; // the people after them
    int namesWithoutRecord = 0;
    std::vector<PlannedFamily> families;
    std::vector<SmallIntList> childOf;   // per person: families, the birth family first
    std::vector<SmallIntList> partnerIn; // per person: families, in the order of the spouses
    int people() const { return recorded + static_cast<int>(bareNames.size()); }
};

ExportPlan planExport(RelationTable relations);

} // namespace gedcom
