#include "reports/engine/ReportSource.h"

#include "db/DateTest.h"
#include "db/DbError.h"
#include "db/RecordStore.h"
#include "db/Schema.h"
#include "reports/engine/ReportError.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QFileInfo>
#include <algorithm>
#include <optional>

namespace {

QVariant cellValue(const StoredRow& row, int i)
{
    if (row.isNull(i))
        return QVariant();
    return row.text(i);
}

// One record's sort values: for a text key a collation key, for the others a number.
struct KeyValue {
    bool present = false;
    qint64 number = 0;
    std::optional<QCollatorSortKey> text;
};

struct Row {
    qint64 id;
    std::vector<KeyValue> keys;
};

} // namespace

ReportSource::ReportSource(const QString& path) : path_(path)
{
    const QFileInfo fi(path);
    if (path.isEmpty())
        throw ReportError(QStringLiteral("No data file is given for the report."));
    if (!fi.exists())
        throw ReportError(QStringLiteral("Cannot find the data file \"%1\".").arg(path));
    if (!fi.isFile() || !fi.isReadable())
        throw ReportError(QStringLiteral("Cannot read the data file \"%1\".").arg(path));
    // The store keeps one state of the file for every read of the report: each record comes
    // from the same state, and the file need not be locked and checked again for each.
    try {
        store_ = recordstore::open(fi.absoluteFilePath(), recordstore::Access::Read);
    } catch (const DbError& e) {
        if (e.number() == DbError::NotADatabase)
            throw ReportError(QStringLiteral("The data file \"%1\" is no family database.").arg(path));
        if (e.number() == DbError::SchemaRefused)
            throw ReportError(QStringLiteral("The data file \"%1\" is no family database: %2").arg(path, e.text()));
        throw ReportError(QStringLiteral("Cannot open the data file \"%1\": %2").arg(path, e.text()));
    }
    for (int p = 0; p < schema::ColumnCount; ++p)
        if (store_->columns()[static_cast<size_t>(p)])
            fetchColumns_ << p;
}

ReportSource::~ReportSource() = default;

void ReportSource::cannotRead(const QString& why) const
{
    throw ReportError(QStringLiteral("Cannot read the data file \"%1\": %2").arg(path_, why));
}

std::vector<qint64> ReportSource::select(const Formula& formula, const QList<SortKey>& order)
{
    QList<int> cols = formula.columns();
    for (const SortKey& k : order)
        if (!cols.contains(k.column))
            cols << k.column;
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    std::vector<Row> rows;
    ReportRecord rec;
    auto visit = [&](const StoredRow& stored) {
        for (int i = 0; i < cols.size(); ++i)
            rec[static_cast<size_t>(cols[i])] = cellValue(stored, i);
        if (!formula.holds(rec))
            return;
        Row row{stored.id, {}};
        row.keys.resize(static_cast<size_t>(order.size()));
        for (int k = 0; k < order.size(); ++k) {
            const SortKey& key = order[k];
            const QVariant& v = rec[static_cast<size_t>(key.column)];
            KeyValue& kv = row.keys[static_cast<size_t>(k)];
            if (schema::isDateColumn(key.column)) {
                if (const auto d = datetest::fromValue(v)) {
                    kv.present = true;
                    kv.number = key.part == SortKey::Month ? d->month()
                                : key.part == SortKey::Day ? d->day()
                                : key.part == SortKey::Year ? d->year()
                                                            : d->toJulianDay();
                }
            } else if (!v.isNull()) {
                const QString s = v.toString().trimmed();
                if (!s.isEmpty()) {
                    kv.present = true;
                    kv.text = collator.sortKey(s);
                }
            }
        }
        rows.push_back(std::move(row));
    };
    try {
        store_->scan(cols, visit);
    } catch (const DbError& e) {
        cannotRead(e.text());
    }

    if (!order.isEmpty()) {
        std::stable_sort(rows.begin(), rows.end(), [&order](const Row& a, const Row& b) {
            for (size_t k = 0; k < a.keys.size(); ++k) {
                const KeyValue& x = a.keys[k];
                const KeyValue& y = b.keys[k];
                if (x.present != y.present)
                    return x.present; // missing values last, whatever the direction
                if (!x.present)
                    continue;
                int c = x.text ? x.text->compare(*y.text) : (x.number < y.number ? -1 : (x.number > y.number ? 1 : 0));
                if (order[static_cast<qsizetype>(k)].descending)
                    c = -c;
                if (c != 0)
                    return c < 0;
            }
            return false;
        });
    }
    std::vector<qint64> ids;
    ids.reserve(rows.size());
    for (const Row& r : rows)
        ids.push_back(r.id);
    return ids;
}

ReportRecord ReportSource::fetch(qint64 id)
{
    ReportRecord rec;
    try {
        store_->fetch(id, fetchColumns_, [&](const StoredRow& row) {
            for (int i = 0; i < fetchColumns_.size(); ++i)
                rec[static_cast<size_t>(fetchColumns_[i])] = cellValue(row, i);
        });
    } catch (const DbError& e) {
        cannotRead(e.text());
    }
    return rec;
}
