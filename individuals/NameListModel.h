#pragma once
// The names of the family member list. A million names are kept as one block of text
// with their offsets, not as a million separate strings, so the list fills quickly and
// stays small; a line's text is made only when the view asks for it.
#include <QAbstractListModel>
#include <QString>
#include <vector>

class Recordset;

class NameListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    // Every name of the recordset, in its order; the current record does not move.
    void load(const Recordset& rs);
    void clear();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QString nameAt(int row) const;

private:
    QString text_;
    std::vector<qsizetype> starts_{0}; // name i is text_[starts_[i], starts_[i + 1])
};
