/*
 * Interns texts in shards, each under its own lock, and numbers their keys in a second step that
 * takes no lock. Because numbers_ and keys_ are unguarded, number(), text() and stopInterning()
 * must not overlap across threads.
 */
#include "gedcom/SharedXrefs.h"

#include <algorithm>

namespace gedcom {

SharedXrefs::SharedXrefs(size_t texts) : shards_(std::make_unique<Shard[]>(Shards))
{
    if (texts == 0)
        return;
    for (int s = 0; s < Shards; ++s)
        shards_[s].table.reserve(texts / Shards + texts / Shards / 8); // and room for an uneven share
    numbers_.reserve(texts + texts / 8);
    keys_.reserve(texts);
}

int SharedXrefs::key(QStringView text)
{
    const unsigned hash = XrefTable::hash(text);
    const unsigned s = hash >> (32 - ShardBits);
    Shard& shard = shards_[s];
    int local;
    {
        std::lock_guard guard(shard.lock);
        local = shard.table.intern(text, hash);
    }
    // The shard goes in the low part: local 3 in shard 5 gives 3 * 256 + 5 = 773, and text() gets
    // back 773 % 256 = 5 and 773 / 256 = 3.
    return local * Shards + static_cast<int>(s);
}

int SharedXrefs::number(int key)
{
    const auto k = static_cast<size_t>(key);
    if (k >= numbers_.size())
        numbers_.resize(std::max(k + 1, numbers_.size() * 2), -1);
    int& n = numbers_[k];
    if (n < 0) {
        n = static_cast<int>(keys_.size());
        keys_.push_back(key);
    }
    return n;
}

QString SharedXrefs::text(int id) const
{
    if (id < 0)
        return {};
    const int key = keys_[static_cast<size_t>(id)];
    const Shard& shard = shards_[key % Shards];
    std::lock_guard guard(shard.lock);
    return shard.table.text(key / Shards);
}

void SharedXrefs::stopInterning()
{
    // number() must not be called after this: it would give known keys new numbers.
    numbers_ = {};
    for (int s = 0; s < Shards; ++s)
        shards_[s].table.stopInterning();
}

} // namespace gedcom
