#pragma once
// The names of a family folded for comparison (letter case aside, in every alphabet), each
// fold told by a number. Only the numbers are held, a word a person, and a table to find a
// fold's number again: a million folded names as strings in a set cost more than the whole
// family they are made for.
#include <QString>
#include <QStringView>
#include <functional>
#include <vector>

namespace gedcom {

class FoldedNames {
public:
    // `name(i)` gives person i's name; it is asked again, for the first person of a fold,
    // whenever a fold is looked for whose hash equals that one's, so it must keep giving
    // the same name. Room for `people` without the table being made again.
    explicit FoldedNames(std::function<QString(size_t)> name = {}, size_t people = 0);
    // The names of persons 0 to people - 1.
    FoldedNames(size_t people, std::function<QString(size_t)> name);

    // Where the names are asked from now on: the same names, held elsewhere.
    void nameBy(std::function<QString(size_t)> name) { name_ = std::move(name); }
    // The next person's name, the person `name` tells from now on.
    void add(QStringView name);
    // The number of person i's fold; people whose names fold alike have the same one.
    int of(size_t person) const { return ids_[person]; }
    // The number of a folded text, or -1 when no person's name folds to it.
    int find(const QString& folded) const;
    // How many different folds, numbered 0 to count() - 1.
    size_t count() const { return firstOf_.size(); }
    size_t people() const { return ids_.size(); }

private:
    struct Slot {
        int id = -1;
        unsigned hash = 0;
    };
    // Where `folded` is, or the free slot where it would go.
    size_t slotOf(QStringView folded, unsigned hash) const;
    void grow();

    std::function<QString(size_t)> name_;
    std::vector<int> ids_;          // by person
    std::vector<unsigned> firstOf_; // by number: the first person of the fold
    std::vector<Slot> slots_;       // open addressing, kept at most half full
    QString buffer_;                // the name being folded
};

} // namespace gedcom
