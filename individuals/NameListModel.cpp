/*
 * Holds the names as one long text with the start of each row, the record ids beside it, and an
 * index of rows by first letter. readMore fills these in slices within a time budget and then
 * announces the new rows; the caller repeats it until it returns false. Rows from shown_ on are
 * read but not announced, and the model's answers leave them out. Text, starts, ids and index all
 * go by row, so removeRecord has to shift them together. match searches only the rows indexed
 * under the text's first letter.
 */
#include "individuals/NameListModel.h"

#include "db/Recordset.h"

#include <QElapsedTimer>
#include <algorithm>

namespace {

// Names read by one query: a few milliseconds' worth.
constexpr int kSlice = 2048;

// The first letter of a name as a case-blind comparison of two texts sees it: folded, or a
// surrogate as it stands (the comparison folds a character beyond the first plane only at
// its second half). Two texts of which one starts with the other, letter case ignored,
// have the same.
char16_t firstKey(QStringView s)
{
    // front() needs a character, so each caller tests for an empty text first. "anna" and "Anna"
    // both give 'a'.
    const QChar c = s.front();
    return c.isSurrogate() ? c.unicode() : c.toCaseFolded().unicode();
}

} // namespace

void NameListModel::clear()
{
    beginResetModel();
    text_.clear();
    // One start more than there are rows, so that the last row has an end too.
    starts_.assign(1, 0);
    ids_.clear();
    byFirst_.clear();
    shown_ = 0;
    readAfter_ = 0;
    complete_ = false;
    endResetModel();
}

bool NameListModel::readMore(const Recordset& rs, int budgetMs)
{
    if (complete_)
        return false;
    QElapsedTimer spent;
    spent.start();
    bool more = true;
    // At least one slice is read, however small the budget, so repeated calls always get on.
    do {
        const int read = rs.NamesAfter(readAfter_, kSlice, [this](qint64 id, QStringView name) {
            const int row = static_cast<int>(ids_.size());
            // An empty name has no first letter: it keeps its row but stays out of the index.
            if (!name.isEmpty())
                byFirst_[firstKey(name)].push_back(row);
            text_.append(name);
            // The end of this name is the start of the next: "Ann", "Bo", "Carl" give 0, 3, 5, 9.
            starts_.push_back(text_.size());
            ids_.push_back(id);
            readAfter_ = id;
        });
        // A full slice may have more behind it. When the names end exactly on a slice, one further
        // query reads none and finishes.
        more = read == kSlice;
    } while (more && spent.elapsed() < budgetMs);
    showRead();
    if (!more) {
        text_.squeeze();
        complete_ = true;
    }
    return more;
}

void NameListModel::showRead()
{
    const int read = static_cast<int>(ids_.size());
    if (read == shown_)
        return;
    beginInsertRows(QModelIndex(), shown_, read - 1);
    shown_ = read;
    endInsertRows();
}

void NameListModel::removeRecord(const QVariant& bookmark)
{
    bool ok = false;
    const qint64 id = bookmark.toLongLong(&ok);
    // The binary search relies on ids_ being in ascending order.
    const auto at = std::lower_bound(ids_.begin(), ids_.end(), id);
    if (!ok || at == ids_.end() || *at != id)
        return;
    const auto row = static_cast<int>(at - ids_.begin());
    // Views know nothing of a row not yet announced, so its removal must not be told to them.
    const bool announced = row < shown_;
    if (announced)
        beginRemoveRows(QModelIndex(), row, row);
    // The name is a view into text_, so the index is put right before the characters go.
    const QStringView name = nameView(static_cast<size_t>(row));
    if (!name.isEmpty()) {
        std::vector<int>& group = byFirst_[firstKey(name)];
        group.erase(std::lower_bound(group.begin(), group.end(), row));
    }
    // Later rows move up by one: after removing row 4, a group {2, 7} becomes {2, 6}.
    for (auto& [key, rows] : byFirst_)
        for (auto r = std::upper_bound(rows.begin(), rows.end(), row); r != rows.end(); ++r)
            --*r;
    const auto r = static_cast<size_t>(row);
    const qsizetype from = starts_[r], length = starts_[r + 1] - from;
    text_.remove(from, length);
    // Drops the removed row's end and moves the later ones back: without "Bo", 0, 3, 5, 9 becomes
    // 0, 3, 9 and then 0, 3, 7.
    starts_.erase(starts_.begin() + row + 1);
    for (auto s = starts_.begin() + row + 1; s != starts_.end(); ++s)
        *s -= length;
    ids_.erase(at);
    if (announced) {
        // Lowered before endRemoveRows, so that a view asking for the count then gets the new one.
        --shown_;
        endRemoveRows();
    }
}

QModelIndex NameListModel::index(int row, int column, const QModelIndex& parent) const
{
    return row >= 0 && row < shown_ && column == 0 && !parent.isValid() ? createIndex(row, 0) : QModelIndex();
}

int NameListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : shown_; }

QStringView NameListModel::nameView(size_t row) const
{
    return QStringView(text_).sliced(starts_[row], starts_[row + 1] - starts_[row]);
}

QString NameListModel::nameAt(int row) const
{
    if (row < 0 || row >= shown_)
        return {};
    return nameView(static_cast<size_t>(row)).toString();
}

QVariant NameListModel::recordAt(int row) const
{
    if (row < 0 || row >= shown_)
        return {};
    return QVariant::fromValue<qlonglong>(ids_[static_cast<size_t>(row)]);
}

QVariant NameListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
        return {};
    return nameAt(index.row());
}

QModelIndexList NameListModel::match(const QModelIndex& start, int role, const QVariant& value, int hits,
                                     Qt::MatchFlags flags) const
{
    const QString text = value.typeId() == QMetaType::QString ? value.toString() : QString();
    // Only the one-hit, wrapping prefix search is answered from the index; other searches go to
    // the base class.
    if (role != Qt::DisplayRole || hits != 1 || flags != Qt::MatchFlags(Qt::MatchStartsWith | Qt::MatchWrap)
        || text.isEmpty() || start.model() != this || start.column() != 0)
        return QAbstractListModel::match(start, role, value, hits, flags);
    const auto group = byFirst_.find(firstKey(text));
    if (group == byFirst_.end())
        return {};
    // The first line from `start` on whose name starts with the text, else the first before it.
    const std::vector<int>& rows = group->second;
    // The group is in row order, so this is the first candidate at or after the start row, and the
    // rows before it are left for the wrap.
    const auto from = std::lower_bound(rows.begin(), rows.end(), start.row());
    // The group shares only the first letter, so the whole prefix is still compared.
    const auto hit = [&](int r) { return r < shown_ && nameView(static_cast<size_t>(r)).startsWith(text, Qt::CaseInsensitive); };
    for (auto r = from; r != rows.end() && *r < shown_; ++r)
        if (hit(*r))
            return {index(*r)};
    for (auto r = rows.begin(); r != from; ++r)
        if (hit(*r))
            return {index(*r)};
    return {};
}
