#pragma once
// The cross-references of a GEDCOM file (or other texts that many records repeat), each text
// held once and all of them in one block of characters: the xrefs of a million people cost
// some twenty bytes each, not a string each and a hash node besides.
#include "gedcom/TextBlock.h"

#include <QString>
#include <QStringView>
#include <vector>

namespace gedcom {

class XrefTable {
public:
    // The number of `text`, the same for the same text, counted from 0.
    int intern(QStringView text);
    // The text of number `id`; a null string for -1.
    QString text(int id) const { return texts_.text(id); }
    size_t size() const { return texts_.size(); }
    // Lets go of what intern needs to find a text again; text() still answers.
    void stopInterning();

private:
    void grow();

    TextBlock texts_;
    std::vector<int> slots_; // open addressing by hash: a number, or -1
};

} // namespace gedcom
