#pragma once
// The names of a family folded for comparison (letter case aside, in every alphabet), each
// fold told by a number. A word a person, the text of each fold once, and a table to find
// a fold's number again: a million folded names as strings in a set cost more than the
// whole family they are made for.
#include "gedcom/TextBlock.h"

#include <QString>
#include <QStringView>
#include <functional>
#include <vector>

namespace gedcom {

class FoldedNames {
public:
    // Room for `people` without the table being made again.
    explicit FoldedNames(size_t people = 0);
    // The names of persons 0 to people - 1, `name(i)` giving person i's.
    FoldedNames(size_t people, const std::function<QString(size_t)>& name);

    // The next person's name.
    void add(QStringView name);
    // The number of person i's fold; people whose names fold alike have the same one.
    int of(size_t person) const { return ids_[person]; }
    // The number of a folded text, or -1 when no person's name folds to it.
    int find(const QString& folded) const;
    // How many different folds, numbered 0 to count() - 1.
    size_t count() const { return folds_.size(); }
    size_t people() const { return ids_.size(); }

private:
    struct Slot {
        int id = -1;
        unsigned hash = 0;
    };
    // Where `folded` is, or the free slot where it would go.
    size_t slotOf(QStringView folded, unsigned hash) const;
    void grow();

    std::vector<int> ids_;    // by person
    TextBlock folds_;         // by number: the folded text
    std::vector<Slot> slots_; // open addressing, kept at most half full
    QString buffer_;          // the name being folded
};

} // namespace gedcom
