#include "reports/engine/ReportSource.h"

#include "db/DateTest.h"
#include "db/DbError.h"
#include "db/RecordStore.h"
#include "db/Schema.h"
#include "reports/engine/ReportError.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QLocale>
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
    // The store reads beside the program, which may be changing the file meanwhile: it holds
    // the file only for a slice of the selection or one batch of records at a time.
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

namespace {

// Names compare by the user's language. The C and POSIX locales name no language, and a
// collator on them compares code units (capitals before small letters, accented letters
// after all others), so there names follow the Unicode root collation: English has no
// rules of its own on top of it.
QLocale nameCollation()
{
    const QLocale user = QLocale().collation();
    return user.language() == QLocale::C ? QLocale(QLocale::English) : user;
}

} // namespace

std::vector<qint64> ReportSource::select(const Formula& formula, const QList<SortKey>& order)
{
    QList<int> cols = formula.columns();
    for (const SortKey& k : order)
        if (!cols.contains(k.column))
            cols << k.column;
    QCollator collator(nameCollation());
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
                    kv.number = key.part == SortKey::Month  ? d->month()
                                : key.part == SortKey::Day  ? d->day()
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
    selected_ = ids;
    placeOf_.clear();
    placeOf_.reserve(static_cast<qsizetype>(ids.size()));
    for (size_t i = 0; i < ids.size(); ++i)
        placeOf_.insert(ids[i], static_cast<qsizetype>(i));
    batchFrom_ = -1;
    batch_.clear();
    return ids;
}

ReportRecord ReportSource::fetch(qint64 id)
{
    const auto at = placeOf_.constFind(id);
    if (at == placeOf_.cend()) {
        ReportRecord rec;
        readBatch({id}, [&](qsizetype, ReportRecord&& r) { rec = std::move(r); });
        return rec;
    }
    const qsizetype i = *at;
    if (i < batchFrom_ || i >= batchFrom_ + static_cast<qsizetype>(batch_.size())) {
        // The pages ask for the records in their order: the next ones come in the same read.
        const qsizetype end = std::min(i + kBatch, static_cast<qsizetype>(selected_.size()));
        const std::vector<qint64> ids(selected_.begin() + i, selected_.begin() + end);
        batch_.assign(ids.size(), ReportRecord{});
        batchFrom_ = i;
        readBatch(ids, [&](qsizetype k, ReportRecord&& r) { batch_[static_cast<size_t>(k)] = std::move(r); });
    }
    return batch_[static_cast<size_t>(i - batchFrom_)];
}

void ReportSource::readBatch(const std::vector<qint64>& ids, const std::function<void(qsizetype, ReportRecord&&)>& take)
{
    // A record deleted since the selection reads as empty, as a missing one always has.
    size_t k = 0;
    try {
        store_->fetchMany(ids, fetchColumns_, [&](const StoredRow& row) {
            while (k < ids.size() && ids[k] != row.id)
                ++k;
            ReportRecord rec;
            for (int i = 0; i < fetchColumns_.size(); ++i)
                rec[static_cast<size_t>(fetchColumns_[i])] = cellValue(row, i);
            take(static_cast<qsizetype>(k), std::move(rec));
        });
    } catch (const DbError& e) {
        batchFrom_ = -1;
        batch_.clear();
        cannotRead(e.text());
    }
}
