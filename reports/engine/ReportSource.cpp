#include "reports/engine/ReportSource.h"

#include "db/DateTest.h"
#include "db/DbError.h"
#include "db/RecordStore.h"
#include "db/Schema.h"
#include "reports/engine/ReportError.h"
#include "reports/engine/ReportProgress.h"

#include <QCollator>
#include <QLocale>
#include <QFileInfo>
#include <algorithm>
#include <limits>
#include <memory>
#include <numeric>
#include <optional>

namespace {

QVariant cellValue(const StoredRow& row, int i)
{
    if (row.isNull(i))
        return QVariant();
    return row.text(i);
}

// A missing date key.
constexpr qint64 kNoNumber = std::numeric_limits<qint64>::min();

// The characters of the chosen records' text keys, in blocks that are never moved, so that
// a key is a view into them. A name costs its own characters and a view; a collation key
// object per record and key took some hundreds of bytes (400 MB for a million people).
class TextStore {
public:
    QStringView add(QStringView s)
    {
        if (used_ + s.size() > capacity_) {
            capacity_ = std::max<qsizetype>(kBlock, s.size());
            blocks_.emplace_back(new char16_t[static_cast<size_t>(capacity_)]);
            used_ = 0;
        }
        char16_t* at = blocks_.back().get() + used_;
        std::copy(s.utf16(), s.utf16() + s.size(), at);
        used_ += s.size();
        return QStringView(at, s.size());
    }

private:
    static constexpr qsizetype kBlock = 1 << 20;
    std::vector<std::unique_ptr<char16_t[]>> blocks_;
    qsizetype used_ = 0, capacity_ = 0;
};

// One sort key's values for every chosen record, by the record's place in the file's order:
// a text (null when missing) for a text key, a number (kNoNumber when missing) for a date.
struct KeyColumn {
    SortKey key;
    bool isDate;
    std::vector<QStringView> texts;
    std::vector<qint64> numbers;
};

// A key that only repeats an earlier one (the template's order after the same sort field)
// can never decide between two records the earlier one found equal.
QList<SortKey> withoutRepeats(const QList<SortKey>& order)
{
    QList<SortKey> out;
    for (const SortKey& k : order) {
        const bool repeat = std::any_of(out.cbegin(), out.cend(), [&](const SortKey& o) { return o.column == k.column && o.part == k.part; });
        if (!repeat)
            out << k;
    }
    return out;
}

} // namespace

ReportSource::ReportSource(const QString& path) : path_(path)
{
    const QFileInfo fi(path);
    const bool shared = recordstore::isShared(path);
    if (path.isEmpty())
        throw ReportError(QStringLiteral("No data file is given for the report."));
    // A family on a server has no file to look at: the store says what is wrong with it.
    if (!shared && !fi.exists())
        throw ReportError(QStringLiteral("Cannot find the data file \"%1\".").arg(path));
    if (!shared && (!fi.isFile() || !fi.isReadable()))
        throw ReportError(QStringLiteral("Cannot read the data file \"%1\".").arg(path));
    // The store reads beside the program, which may be changing the file meanwhile: it holds
    // the file only for a slice of the selection or one batch of records at a time.
    try {
        store_ = recordstore::open(shared ? path : fi.absoluteFilePath(), recordstore::Access::Read);
    } catch (const DbError& e) {
        if (e.number() == DbError::NotADatabase)
            throw ReportError(QStringLiteral("The data file \"%1\" is no family database.").arg(path));
        if (e.number() == DbError::SchemaRefused)
            throw ReportError(QStringLiteral("The data file \"%1\" is no family database: %2").arg(path, e.text()));
        throw ReportError(QStringLiteral("Cannot open the data file \"%1\": %2").arg(recordstore::shown(path), e.text()));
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

const std::vector<qint64>& ReportSource::select(const Formula& formula, const QList<SortKey>& order, const ReportProgress& progress)
{
    selected_.clear();
    batchFrom_ = -1;
    batch_.clear();
    QList<int> cols = formula.columns();
    for (const SortKey& k : order)
        if (!cols.contains(k.column))
            cols << k.column;
    QCollator collator(nameCollation());
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    std::vector<KeyColumn> keys;
    for (const SortKey& k : withoutRepeats(order))
        keys.push_back(KeyColumn{k, schema::isDateColumn(k.column), {}, {}});
    TextStore texts;
    std::vector<qint64> ids;
    qsizetype total = 0;
    try {
        total = progress ? store_->recordCount() : 0;
    } catch (const DbError& e) {
        cannotRead(e.text());
    }
    qsizetype read = 0;
    ReportRecord rec;
    auto visit = [&](const StoredRow& stored) {
        if (++read % 64 == 0)
            ReportStep(progress, ReportPhase::Reading, read, total);
        for (int i = 0; i < cols.size(); ++i)
            rec[static_cast<size_t>(cols[i])] = cellValue(stored, i);
        if (!formula.holds(rec))
            return;
        ids.push_back(stored.id);
        for (KeyColumn& k : keys) {
            const QVariant& v = rec[static_cast<size_t>(k.key.column)];
            if (k.isDate) {
                const auto d = datetest::fromValue(v);
                k.numbers.push_back(!d                             ? kNoNumber
                                    : k.key.part == SortKey::Month ? d->month()
                                    : k.key.part == SortKey::Day   ? d->day()
                                    : k.key.part == SortKey::Year  ? d->year()
                                                                   : d->toJulianDay());
            } else {
                const QString s = v.isNull() ? QString() : v.toString().trimmed();
                k.texts.push_back(s.isEmpty() ? QStringView() : texts.add(s));
            }
        }
    };
    try {
        store_->scan(cols, visit);
    } catch (const DbError& e) {
        cannotRead(e.text());
    }
    ReportStep(progress, ReportPhase::Reading, read, read);

    // The places of the chosen records, ordered by the keys and then by their place, which
    // keeps records equal on every key in the order they were stored.
    std::vector<quint32> places(ids.size());
    std::iota(places.begin(), places.end(), 0u);
    if (!keys.empty()) {
        ReportStep(progress, ReportPhase::Sorting, 0, 0);
        quint32 comparisons = 0;
        std::sort(places.begin(), places.end(), [&](quint32 a, quint32 b) {
            if ((++comparisons & 0x3fff) == 0)
                ReportStep(progress, ReportPhase::Sorting, 0, 0);
            for (const KeyColumn& k : keys) {
                int c = 0;
                if (k.isDate) {
                    const qint64 x = k.numbers[a], y = k.numbers[b];
                    if ((x == kNoNumber) != (y == kNoNumber))
                        return x != kNoNumber; // missing values last, whatever the direction
                    c = x < y ? -1 : (x > y ? 1 : 0);
                } else {
                    const QStringView x = k.texts[a], y = k.texts[b];
                    if (x.isNull() != y.isNull())
                        return !x.isNull();
                    if (!x.isNull())
                        c = collator.compare(x, y);
                }
                if (k.key.descending)
                    c = -c;
                if (c != 0)
                    return c < 0;
            }
            return a < b;
        });
    }
    selected_.reserve(ids.size());
    for (quint32 p : places)
        selected_.push_back(ids[p]);
    return selected_;
}

ReportRecord ReportSource::fetchAt(qsizetype place)
{
    if (place < batchFrom_ || place >= batchFrom_ + static_cast<qsizetype>(batch_.size())) {
        // The pages ask for the records in their order: the next ones come in the same read.
        const qsizetype end = std::min(place + kBatch, static_cast<qsizetype>(selected_.size()));
        const std::vector<qint64> ids(selected_.begin() + place, selected_.begin() + end);
        batch_.assign(ids.size(), ReportRecord{});
        batchFrom_ = place;
        readBatch(ids, [&](qsizetype k, ReportRecord&& r) { batch_[static_cast<size_t>(k)] = std::move(r); });
    }
    return batch_[static_cast<size_t>(place - batchFrom_)];
}

ReportRecord ReportSource::fetch(qint64 id)
{
    ReportRecord rec;
    readBatch({id}, [&](qsizetype, ReportRecord&& r) { rec = std::move(r); });
    return rec;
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
