#pragma once
// The cross-references of a file whose records several threads read at once. Each reading
// thread finds the key of every text it meets (key()), side by side with the others; the one
// thread that takes the records in the file's order turns keys into numbers (number()),
// counted in the order it first asks for them. So the numbers are those one thread reading
// the file alone would give, however the readers raced, and the taking thread does one read
// of a small array for a reference instead of a search through the table of texts.
#include "gedcom/XrefTable.h"

#include <QString>
#include <QStringView>
#include <memory>
#include <mutex>
#include <vector>

namespace gedcom {

class SharedXrefs {
public:
    // `texts`: how many texts are expected, so that the tables are not made again and again.
    explicit SharedXrefs(size_t texts = 0);

    // Any thread: the key of `text`, the same for the same text; never negative.
    int key(QStringView text);
    // The taking thread only: the number of the text of `key`, counted from 0.
    int number(int key);
    // The text of number `id`; a null string for -1.
    QString text(int id) const;
    // How many numbers were given.
    size_t size() const { return keys_.size(); }
    // Lets go of what key() and number() need; text() still answers.
    void stopInterning();

private:
    // A text's shard is told by the high bits of its hash, as its table's slot is by the low.
    static constexpr int ShardBits = 8;
    static constexpr int Shards = 1 << ShardBits;
    // Apart in memory, so that threads taking neighbouring locks do not share a cache line.
    struct alignas(64) Shard {
        mutable std::mutex lock; // the table grows while the taking thread may read a text
        XrefTable table;
    };

    std::unique_ptr<Shard[]> shards_;
    std::vector<int> numbers_; // by key: the number given, -1 for none yet
    std::vector<int> keys_;    // by number: the key
};

} // namespace gedcom
