#include "individuals/NameListModel.h"

#include "db/Recordset.h"

void NameListModel::load(const Recordset& rs)
{
    beginResetModel();
    text_.clear();
    starts_.assign(1, 0);
    const qint64 count = rs.RecordCount();
    starts_.reserve(static_cast<size_t>(count) + 1);
    text_.reserve(count * 16);
    rs.ForEachName([this](QStringView name) {
        text_.append(name);
        starts_.push_back(text_.size());
    });
    text_.squeeze();
    endResetModel();
}

void NameListModel::clear()
{
    beginResetModel();
    text_.clear();
    starts_.assign(1, 0);
    endResetModel();
}

int NameListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(starts_.size() - 1);
}

QString NameListModel::nameAt(int row) const
{
    if (row < 0 || row >= rowCount())
        return {};
    const auto r = static_cast<size_t>(row);
    return text_.mid(starts_[r], starts_[r + 1] - starts_[r]);
}

QVariant NameListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
        return {};
    return nameAt(index.row());
}
