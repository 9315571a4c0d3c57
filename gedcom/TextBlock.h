#pragma once
// Texts side by side in one block of characters, each told by its number: a million short
// texts cost their characters and a word each, not a string and an allocation each.
#include <QString>
#include <QStringView>
#include <vector>

namespace gedcom {

class TextBlock {
public:
    // The number of `text`, added after every text before it.
    int add(QStringView text)
    {
        chars_.insert(chars_.end(), text.utf16(), text.utf16() + text.size());
        starts_.push_back(static_cast<unsigned>(chars_.size()));
        return static_cast<int>(starts_.size() - 2);
    }
    QStringView view(int id) const
    {
        const unsigned from = starts_[static_cast<size_t>(id)];
        return QStringView(chars_.data() + from, static_cast<qsizetype>(starts_[static_cast<size_t>(id) + 1] - from));
    }
    // Room for `chars` characters in all; the system gives the memory only as it is used.
    void reserve(size_t chars) { chars_.reserve(chars); }
    // The text of number `id`; a null string for -1.
    QString text(int id) const { return id < 0 ? QString() : view(id).toString(); }
    size_t size() const { return starts_.size() - 1; }

private:
    std::vector<char16_t> chars_;
    std::vector<unsigned> starts_{0}; // number i at [starts_[i], starts_[i + 1])
};

} // namespace gedcom
