/*
 * Copies every record of one family into a new store, one read-only scan feeding one bulk load.
 * CopyFamily checks the target, opens both ends and decides how the result appears under its name;
 * load moves the cells as raw UTF-8, building no strings. The target is closed before a temporary
 * file is renamed, because a bulk-loaded file is complete only then.
 */
#include "db/FamilyCopy.h"

#include "db/Database.h"
#include "db/DbError.h"
#include "db/RecordStore.h"
#include "db/Schema.h"
#include "platform/core/WholeFile.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <vector>

namespace {

// Every this many records the progress is told (and may cancel).
constexpr qint64 kProgressStep = 1000;
constexpr size_t kRowsAtOnce = 256;

qint64 load(Database& source, RecordStore& target, const CopyProgress& progress)
{
    const qint64 total = source.store().recordCount();
    QList<int> all;
    for (int p = 0; p < schema::ColumnCount; ++p)
        all << p;
    target.beginBulkLoad();
    // Handed over a few hundred at a time: a store may take them in one statement.
    std::vector<NewRow> rows(kRowsAtOnce);
    size_t filled = 0;
    const auto store = [&] {
        size_t failed = 0;
        target.bulkInsert(rows.data(), filled, failed);
        filled = 0;
    };
    qint64 done = 0;
    source.store().scan(all, [&](const StoredRow& stored) {
        NewRow& row = rows[filled];
        row.clear();
        for (int p = 0; p < schema::ColumnCount; ++p) {
            const QByteArrayView v = stored.cell(p);
            // A null view adds no cell, so the column stays Null; empty text has a non-null view
            // and gets a cell of length 0.
            if (v.isNull())
                continue;
            const qsizetype from = row.buffer().size();
            row.buffer().append(v.data(), v.size());
            row.endCell(p, from);
        }
        // Must empty the batch before the next visit, which would otherwise write to rows[256].
        if (++filled == rows.size())
            store();
        if (++done % kProgressStep == 0 && progress && !progress(done, total))
            throw DbError(DbError::Cancelled, QStringLiteral("The copy was cancelled; nothing was written."));
    });
    // The last, partly filled batch: 600 records go as 256, 256 and 88.
    store();
    target.finishBulkLoad();
    if (progress)
        progress(done, total);
    return done;
}

} // namespace

qint64 CopyFamily(const QString& from, const QString& to, const CopyProgress& progress, bool replace)
{
    const bool shared = recordstore::isShared(to);
    if (!shared) {
        const QFileInfo fi(to);
        // exists() follows links and is false for a dangling one, so the link itself is asked
        // about too.
        if (!replace && (fi.exists() || fi.isSymLink()))
            throw DbError(DbError::CannotOpen, QStringLiteral("The file '%1' already exists.").arg(QDir::toNativeSeparators(to)));
    } else if (from == to) {
        throw DbError(DbError::CannotOpen, QStringLiteral("The family cannot be copied onto itself."));
    }
    auto source = Database::OpenReadOnly(from);
    qint64 copied = 0;
    if (shared) {
        auto target = Database::CreateDatabase(to, false);
        copied = load(*source, target->store(), progress);
        target->Close();
        return copied;
    }
    wholefile::Temporary tmp;
    QString error;
    if (!wholefile::createTemporary(to, tmp, error))
        throw DbError(DbError::CannotOpen, error);
    // Removes the temporary file on every throw below, until dismiss() after the rename.
    auto drop = qScopeGuard([&] { wholefile::discard(tmp); });
    {
        auto target = Database::CreateDatabase(tmp.path, false);
        copied = load(*source, target->store(), progress);
        target->Close();
    }
    if (!wholefile::finish(tmp, to, error))
        throw DbError(DbError::WriteFailed, error);
    drop.dismiss();
    return copied;
}
