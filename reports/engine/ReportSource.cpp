#include "reports/engine/ReportSource.h"

#include "db/Database.h"
#include "db/DateTest.h"
#include "db/Schema.h"
#include "reports/engine/ReportError.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <optional>

namespace {

QVariant columnValue(sqlite3_stmt* st, int i)
{
    if (sqlite3_column_type(st, i) == SQLITE_NULL)
        return QVariant();
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
    return QString::fromUtf8(p, sqlite3_column_bytes(st, i));
}

QString sqliteText(sqlite3* db) { return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory"); }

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
    const QByteArray native = QFile::encodeName(fi.absoluteFilePath());
    if (sqlite3_open_v2(native.constData(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        const QString why = sqliteText(db_);
        sqlite3_close(db_);
        db_ = nullptr;
        throw ReportError(QStringLiteral("Cannot open the data file \"%1\": %2").arg(path, why));
    }
    Database::registerFunctions(db_);
    sqlite3_busy_timeout(db_, 2000);
    sqlite3_stmt* info = nullptr;
    bool any = false;
    if (sqlite3_prepare_v2(db_, "PRAGMA table_info(Individual)", -1, &info, nullptr) == SQLITE_OK) {
        while (sqlite3_step(info) == SQLITE_ROW) {
            any = true;
            const int p = schema::columnPosition(columnValue(info, 1).toString());
            if (p >= 0)
                present_[static_cast<size_t>(p)] = true;
        }
    }
    const int rc = sqlite3_finalize(info);
    if (!any || rc != SQLITE_OK) {
        sqlite3_close(db_);
        db_ = nullptr;
        throw ReportError(QStringLiteral("The data file \"%1\" is no family database.").arg(path));
    }
    for (int p = 0; p < schema::ColumnCount; ++p)
        if (present_[static_cast<size_t>(p)])
            fetchColumns_ << p;
    // One read transaction for the whole report: every record comes from the same state of
    // the file, and SQLite need not lock and check the file again for each of them.
    sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr);
}

ReportSource::~ReportSource()
{
    if (fetch_)
        sqlite3_finalize(fetch_);
    if (db_) {
        sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
    }
}

// The SQL names only columns of our own schema that the file has, taken from the schema's
// list by position; nothing of a formula or a sort field is ever part of SQL text.
QString ReportSource::selectList(const QList<int>& positions) const
{
    QString cols = QStringLiteral("rowid");
    for (int p : positions)
        cols += QStringLiteral(", ") + (present_[static_cast<size_t>(p)] ? QLatin1Char('"') + schema::columnName(p) + QLatin1Char('"')
                                                                         : QStringLiteral("NULL"));
    return cols;
}

std::vector<qint64> ReportSource::select(const Formula& formula, const QList<SortKey>& order)
{
    QList<int> cols = formula.columns();
    for (const SortKey& k : order)
        if (!cols.contains(k.column))
            cols << k.column;
    const QByteArray sql = (QStringLiteral("SELECT ") + selectList(cols) + QStringLiteral(" FROM Individual ORDER BY rowid")).toUtf8();
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, sql.constData(), -1, &st, nullptr) != SQLITE_OK)
        throw ReportError(QStringLiteral("Cannot read the data file \"%1\": %2").arg(path_, sqliteText(db_)));

    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    std::vector<Row> rows;
    ReportRecord rec;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        for (int i = 0; i < cols.size(); ++i)
            rec[static_cast<size_t>(cols[i])] = columnValue(st, i + 1);
        if (!formula.holds(rec))
            continue;
        Row row{sqlite3_column_int64(st, 0), {}};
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
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE)
        throw ReportError(QStringLiteral("Cannot read the data file \"%1\": %2").arg(path_, sqliteText(db_)));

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
    if (!fetch_) {
        const QByteArray sql = (QStringLiteral("SELECT ") + selectList(fetchColumns_) + QStringLiteral(" FROM Individual WHERE rowid = ?1")).toUtf8();
        if (sqlite3_prepare_v2(db_, sql.constData(), -1, &fetch_, nullptr) != SQLITE_OK)
            throw ReportError(QStringLiteral("Cannot read the data file \"%1\": %2").arg(path_, sqliteText(db_)));
    }
    ReportRecord rec;
    sqlite3_bind_int64(fetch_, 1, id);
    const int rc = sqlite3_step(fetch_);
    if (rc == SQLITE_ROW) {
        for (int i = 0; i < fetchColumns_.size(); ++i)
            rec[static_cast<size_t>(fetchColumns_[i])] = columnValue(fetch_, i + 1);
    }
    sqlite3_reset(fetch_);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        throw ReportError(QStringLiteral("Cannot read the data file \"%1\": %2").arg(path_, sqliteText(db_)));
    return rec;
}
