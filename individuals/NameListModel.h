#pragma once
// The names of the family member list. A million names are kept as one block of text
// with their offsets, not as a million separate strings, so the list stays small; a
// line's text is made only when the view asks for it. The names are read a slice at a
// time, so the window shows the first ones at once and keeps answering while the rest
// come in.
#include <QAbstractListModel>
#include <QString>
#include <unordered_map>
#include <vector>

class Recordset;

class NameListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    void clear();
    // Reads on in the recordset's order, at least one slice and then slices for as long as
    // `budgetMs` lasts; true while names remain. The current record does not move.
    bool readMore(const Recordset& rs, int budgetMs);
    bool complete() const { return complete_; }
    // Takes out the line of the record with this bookmark, when the list holds it.
    void removeRecord(const QVariant& bookmark);

    // The view asks for every line's index on each layout: a million times, without the
    // base's detour through rowCount and columnCount.
    QModelIndex index(int row, int column = 0, const QModelIndex& parent = QModelIndex()) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QString nameAt(int row) const;
    // The bookmark of the line's record; null for a line the view does not know.
    QVariant recordAt(int row) const;
    // The view's type-to-find (the start of a name, letter case ignored, from a row on and
    // round) answered from the lines grouped by their first letter instead of a pass over
    // every name; any other search as the base model does it.
    QModelIndexList match(const QModelIndex& start, int role, const QVariant& value, int hits = 1,
                          Qt::MatchFlags flags = Qt::MatchFlags(Qt::MatchStartsWith | Qt::MatchWrap)) const override;

private:
    QStringView nameView(size_t row) const;
    void showRead(); // lets the view know of every line read so far

    QString text_;
    std::vector<qsizetype> starts_{0}; // name i is text_[starts_[i], starts_[i + 1])
    std::vector<qint64> ids_;          // the record of each line, ascending as the store's order
    // The lines by the first letter of their name as a case-blind comparison sees it,
    // each list ascending.
    std::unordered_map<char16_t, std::vector<int>> byFirst_;
    int shown_ = 0;         // lines the view knows of; the rest are read but not yet announced
    qint64 readAfter_ = 0;  // the last record read
    bool complete_ = false; // every name is read and shown
};
