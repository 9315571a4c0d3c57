#pragma once
// Word lists for synthetic people, and a name maker that never hands out the same full
// name twice, letter case ignored: the program keys every person by the full name.
#include <QByteArray>
#include <QStringList>
#include <vector>

namespace familynames {

enum Sex : int {
    Male = 0,
    Female = 1
};

const QStringList& givenNames(Sex sex);
const QStringList& surnames();
const QStringList& places();
const QStringList& remarks();

// Full names "Given [Given ...] Surname". Each (sex, surname) pair counts the people it
// has named; the count picks the given names, so two people never share a name. The
// word lists hold no two words that differ only in letter case, and the number of
// given names differs between tiers, so the full names stay unique after case folding.
class NameMaker {
public:
    NameMaker();
    QByteArray next(Sex sex, int surname);

private:
    std::vector<int> used_[2];
};

} // namespace familynames
