#include "db/postgres/PgStore.h"

#include "db/DateTest.h"
#include "db/DbError.h"
#include "db/postgres/PgSchema.h"
#include "db/postgres/PgUri.h"
#include "db/sqlite/NameFold.h"

#include <QDate>
#include <QHash>
#include <QStringList>

namespace {

// How many records one statement of a scan reads: memory stays small at any family size.
constexpr int kReadSlice = 1000;
// A bulk load sends rows to the server in pieces of about this many bytes.
constexpr qsizetype kCopyChunk = 1 << 18;

QString quoted(const QString& column) { return QLatin1Char('"') + column + QLatin1Char('"'); }
QString keyColumn() { return quoted(QLatin1String(pgschema::KeyColumn)); }

PgParam number(qint64 v) { return QByteArray::number(v); }

PgParam textParam(const QString& s) { return s.toUtf8(); }

PgParam valueParam(int position, const QVariant& v)
{
    if (v.isNull())
        return std::nullopt;
    if (v.typeId() == QMetaType::QDate && schema::isDateColumn(position))
        return datetest::storage(v.toDate()).toUtf8();
    return v.toString().toUtf8();
}

QVariant readColumn(const PgResult& r, int row, int col, int position)
{
    if (r.isNull(row, col))
        return {};
    const QString text = r.text(row, col);
    if (schema::isDateColumn(position)) {
        const QDate d = QDate::fromString(text, Qt::ISODate);
        if (d.isValid() && text.size() == 10)
            return d;
    }
    return text;
}

// What a StoredRow of a bulk read reads from: one row of a result, column 0 the key.
struct ResultRow {
    const PgResult* result;
    int row;
};

QByteArrayView cellBytes(const void* source, int index)
{
    const auto* s = static_cast<const ResultRow*>(source);
    if (s->result->isNull(s->row, index + 1))
        return {};
    return QByteArrayView(s->result->value(s->row, index + 1), s->result->length(s->row, index + 1));
}

QByteArray idArray(const std::vector<RecordId>& ids, size_t from, size_t to)
{
    QByteArray a = "{";
    for (size_t i = from; i < to; ++i) {
        if (i > from)
            a += ',';
        a += QByteArray::number(ids[i]);
    }
    return a + '}';
}

} // namespace

std::unique_ptr<PgStore> PgStore::connect(const QString& uri)
{
    const pguri::Parts parts = pguri::split(uri);
    if (parts.family.isEmpty())
        throw DbError(DbError::CannotOpen, QStringLiteral("the address names no family (add ?family=NAME)."));
    std::unique_ptr<PgStore> s(new PgStore);
    s->conn_ = std::make_unique<PgConnection>(parts.connection, pguri::shown(uri));
    s->family_ = parts.family;
    s->schema_ = s->conn_->quoteIdentifier(parts.family);
    s->table_ = s->schema_ + QStringLiteral(".\"Individual\"");
    const QString encoding = s->conn_->serverSetting("server_encoding");
    if (encoding != QLatin1String("UTF8"))
        throw DbError(DbError::CannotOpen,
                      QStringLiteral("the database keeps its text as %1; a family needs a database in UTF8.").arg(encoding));
    return s;
}

std::unique_ptr<PgStore> PgStore::open(const QString& uri, recordstore::Access access, const IndexProgress& progress)
{
    std::unique_ptr<PgStore> s = connect(uri);
    s->readOnly_ = access == recordstore::Access::Read;
    if (s->readOnly_)
        s->conn_->exec(QStringLiteral("SET default_transaction_read_only = on"));
    s->readColumns();
    if (!s->readOnly_)
        s->readChannel();
    if (!s->readOnly_ && s->indexesPresent() < pgschema::indexCount())
        s->buildIndexes(progress);
    s->prepare();
    return s;
}

std::unique_ptr<PgStore> PgStore::create(const QString& uri, bool withIndexes)
{
    std::unique_ptr<PgStore> s = connect(uri);
    PgConnection& c = *s->conn_;
    c.exec(QStringLiteral("BEGIN"));
    try {
        const PgResult there = c.exec(QStringLiteral("SELECT 1 FROM pg_catalog.pg_namespace WHERE nspname = $1"), {textParam(s->family_)});
        if (there.rows() > 0)
            throw DbError(DbError::CannotOpen, QStringLiteral("the family %1 already exists on the server.").arg(s->family_));
        c.exec(QStringLiteral("CREATE SCHEMA ") + s->schema_);
        s->readChannel();
        c.exec(pgschema::createFoldFunctionSql(s->schema_));
        c.exec(pgschema::createTableSql(s->schema_));
        if (withIndexes)
            for (const QString& sql : pgschema::createIndexSql(s->schema_))
                c.exec(sql);
        s->present_.fill(true);
        s->prepare();
        if (withIndexes)
            c.exec(QStringLiteral("COMMIT"));
        else
            s->pendingCreate_ = true;
    } catch (...) {
        PQclear(PQexec(c.get(), "ROLLBACK"));
        throw;
    }
    return s;
}

void PgStore::drop(const QString& uri)
{
    std::unique_ptr<PgStore> s = connect(uri);
    s->conn_->exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(s->schema_));
}

PgStore::~PgStore() { close(); }

void PgStore::readColumns()
{
    const PgResult cols = conn_->exec(QStringLiteral("SELECT a.attname FROM pg_catalog.pg_attribute a "
                                                     "JOIN pg_catalog.pg_class c ON c.oid = a.attrelid "
                                                     "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                                                     "WHERE n.nspname = $1 AND c.relname = 'Individual' AND c.relkind IN ('r', 'p') "
                                                     "AND a.attnum > 0 AND NOT a.attisdropped"),
                                      {textParam(family_)});
    if (cols.rows() == 0) {
        const PgResult there = conn_->exec(QStringLiteral("SELECT 1 FROM pg_catalog.pg_namespace WHERE nspname = $1"), {textParam(family_)});
        if (there.rows() == 0)
            throw DbError(DbError::FileNotFound, QStringLiteral("the server has no family %1.").arg(family_));
        throw DbError(DbError::NotADatabase, QStringLiteral("it holds no table Individual."));
    }
    bool key = false;
    for (int i = 0; i < cols.rows(); ++i) {
        const QString n = cols.text(i, 0);
        key = key || n == QLatin1String(pgschema::KeyColumn);
        const int p = schema::columnPosition(n);
        if (p >= 0)
            present_[static_cast<size_t>(p)] = true;
    }
    if (!key)
        throw DbError(DbError::NotADatabase, QStringLiteral("the table Individual has no column %1.").arg(QLatin1String(pgschema::KeyColumn)));
    for (int p = 0; p < schema::ColumnCount; ++p) {
        if (p == schema::Extra1 || p == schema::Extra2 || p == schema::Extra3 || p == schema::Extra4)
            continue;
        if (!present_[static_cast<size_t>(p)])
            throw DbError(DbError::NotADatabase, QStringLiteral("the table Individual has no column %1.").arg(schema::columnName(p)));
    }
}

void PgStore::readChannel()
{
    const PgResult r = conn_->exec(QStringLiteral("SELECT oid FROM pg_catalog.pg_namespace WHERE nspname = $1"), {textParam(family_)});
    channel_ = "lineary_family_" + QByteArray(r.value(0, 0), r.length(0, 0));
}

int PgStore::indexesPresent()
{
    const PgResult r = conn_->exec(QStringLiteral("SELECT count(*) FROM pg_catalog.pg_indexes WHERE schemaname = $1 "
                                                  "AND tablename = 'Individual' AND (indexname LIKE 'IndividualRef%' OR indexname = 'IndividualNameFolded')"),
                                   {textParam(family_)});
    return static_cast<int>(r.integer(0, 0));
}

void PgStore::prepare()
{
    QStringList cols, terms;
    for (int i = 0; i < schema::ColumnCount; ++i)
        cols << (present_[static_cast<size_t>(i)] ? quoted(schema::columnName(i)) : QStringLiteral("NULL"));
    const QString key = keyColumn();
    selectRow_ = QStringLiteral("SELECT %1 FROM %2 WHERE %3 = $1").arg(cols.join(QLatin1Char(',')), table_, key).toUtf8();
    first_ = QStringLiteral("SELECT min(%1) FROM %2").arg(key, table_).toUtf8();
    next_ = QStringLiteral("SELECT min(%1) FROM %2 WHERE %1 > $1").arg(key, table_).toUtf8();
    find_ = QStringLiteral("SELECT min(%1) FROM %2 WHERE %3.%4(\"Name\") = $1")
                .arg(key, table_, schema_, QLatin1String(schema::FoldFunction))
                .toUtf8();
    // The find and the read of what it found in one round trip; the key first.
    findRecord_ = QStringLiteral("SELECT %1,%2 FROM %3 WHERE %1 = (%4)")
                      .arg(key, cols.join(QLatin1Char(',')), table_, QString::fromUtf8(find_))
                      .toUtf8();
    count_ = QStringLiteral("SELECT count(*) FROM %1").arg(table_).toUtf8();
    namesAfter_ = QStringLiteral("SELECT %1, \"Name\" FROM %2 WHERE %1 > $1 ORDER BY %1 LIMIT $2").arg(key, table_).toUtf8();
    before_ = QStringLiteral("SELECT count(*) FROM %1 WHERE %2 < $1").arg(table_, key).toUtf8();
    for (int c : schema::referenceColumns())
        if (present_[static_cast<size_t>(c)])
            terms << QStringLiteral("%1 = $1").arg(quoted(schema::columnName(c)));
    const QString where = terms.isEmpty() ? QStringLiteral("false") : terms.join(QStringLiteral(" OR "));
    references_ = QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY %1").arg(key, table_, where).toUtf8();
}

void PgStore::close()
{
    if (!conn_)
        return;
    // Whatever was not committed is not kept: a half-done command, a load never finished.
    if (copying_)
        PQputCopyEnd(conn_->get(), "the load was given up");
    while (PGresult* left = PQgetResult(conn_->get()))
        PQclear(left);
    if (inTrans_ || pendingCreate_ || copying_)
        PQclear(PQexec(conn_->get(), "ROLLBACK"));
    conn_.reset();
    inTrans_ = pendingCreate_ = copying_ = false;
}

PgResult PgStore::run(const QByteArray& sql, const PgParams& params)
{
    requireLiveTransaction();
    try {
        return conn_->exec(sql, params);
    } catch (const DbError&) {
        noteFailure();
        throw;
    }
}

PgResult PgStore::runKept(const QByteArray& sql, const PgParams& params)
{
    requireLiveTransaction();
    try {
        return conn_->execPrepared(sql, params);
    } catch (const DbError&) {
        noteFailure();
        throw;
    }
}

// After one of its statements failed the server runs nothing more in a transaction, while
// a family file undoes only the failed statement. A dialog that told the failure and stays
// open may try again inside the same command: it is told plainly that the command cannot
// go on, instead of the server's refusal of every statement.
void PgStore::requireLiveTransaction()
{
    requireConnection();
    if (inTrans_ && failedInTrans_)
        throw DbError(DbError::WriteFailed,
                      conn_->failure(QStringLiteral("The command cannot go on after the failure before; nothing of it was stored. Cancel it and give it again.")));
}

void PgStore::noteFailure()
{
    if (inTrans_)
        failedInTrans_ = true;
}

void PgStore::requireConnection()
{
    if (!conn_)
        throw DbError(DbError::Closed, QStringLiteral("The family database is closed."));
    // A server that went down and came back since the last command closed our socket, but
    // libpq sees that only once it reads: it reads what is there now (no round trip), so
    // that the connection is made again here instead of failing the user's next command.
    if (!inTrans_ && !pendingCreate_ && !copying_)
        PQconsumeInput(conn_->get());
    if (!conn_->alive()) {
        if (inTrans_ || pendingCreate_)
            throw DbError(DbError::WriteFailed,
                          conn_->failure(QStringLiteral("The connection to the server was lost; nothing of the command was stored.")));
        if (!conn_->reconnect())
            throw DbError(DbError::CannotOpen, conn_->failure(QStringLiteral("The server cannot be reached.")));
        // A new session listens to nothing, and what was told meanwhile reached nobody here.
        missedNews_ = missedNews_ || listening_;
        listening_ = false;
        if (readOnly_)
            conn_->exec(QStringLiteral("SET default_transaction_read_only = on"));
    }
}

bool PgStore::lastFailureMayPassOnRetry() const
{
    if (!conn_)
        return false;
    const QByteArray& s = conn_->lastState();
    return s == "40001" || s == "40P01";
}

void PgStore::beginTransaction()
{
    if (inTrans_)
        throw DbError(DbError::WriteFailed, QStringLiteral("A transaction is already open."));
    run("BEGIN ISOLATION LEVEL SERIALIZABLE");
    inTrans_ = true;
    failedInTrans_ = false;
}

void PgStore::commitTransaction()
{
    if (failedInTrans_) {
        // The server gave the transaction up at a failure its caller was told of and went on
        // from (a dialog that stayed open, then Cancel). A family file would store what came
        // before the failed statement: with nothing written before it nothing is lost, and
        // the user is not told a second time; anything written before it is lost now.
        const bool lost = !written_.isEmpty() || wroteUnnamed_;
        rollbackTransaction();
        if (lost)
            throw DbError(DbError::WriteFailed, conn_->failure(QStringLiteral("The changes could not be stored.")));
        return;
    }
    // Inside the transaction: the others hear of it exactly when, and only if, it commits.
    if (!written_.isEmpty() || wroteUnnamed_)
        tellOthers();
    const PgResult r = run("COMMIT");
    inTrans_ = false;
    // The server answers a COMMIT of a transaction it already gave up with ROLLBACK.
    if (qstrcmp(PQcmdStatus(r.get()), "COMMIT") != 0)
        throw DbError(DbError::WriteFailed, conn_->failure(QStringLiteral("The changes could not be stored.")));
}

void PgStore::rollbackTransaction()
{
    inTrans_ = false;
    failedInTrans_ = false;
    written_.clear();
    wroteUnnamed_ = false;
    if (conn_ && conn_->alive())
        PQclear(PQexec(conn_->get(), "ROLLBACK"));
}

RecordId PgStore::firstRecord()
{
    const PgResult r = runKept(first_);
    return r.isNull(0, 0) ? 0 : r.integer(0, 0);
}

RecordId PgStore::nextRecord(RecordId after)
{
    const PgResult r = runKept(next_, {number(after)});
    return r.isNull(0, 0) ? 0 : r.integer(0, 0);
}

qint64 PgStore::recordCount() { return run(count_).integer(0, 0); }

qint64 PgStore::recordsBefore(RecordId id) { return run(before_, {number(id)}).integer(0, 0); }

RecordId PgStore::findName(const QString& name)
{
    // Folded here, by the very function the program folds with; the index holds the same keys.
    const PgResult r = runKept(find_, {FoldNameUtf8(name.toUtf8())});
    return r.isNull(0, 0) ? 0 : r.integer(0, 0);
}

bool PgStore::readRecord(RecordId id, RecordValues& out)
{
    const PgResult r = runKept(selectRow_, {number(id)});
    if (r.rows() == 0)
        return false;
    for (int i = 0; i < schema::ColumnCount; ++i)
        out[static_cast<size_t>(i)] = readColumn(r, 0, i, i);
    return true;
}

RecordId PgStore::findRecord(const QString& name, RecordValues& out)
{
    const PgResult r = runKept(findRecord_, {FoldNameUtf8(name.toUtf8())});
    if (r.rows() == 0)
        return 0;
    for (int i = 0; i < schema::ColumnCount; ++i)
        out[static_cast<size_t>(i)] = readColumn(r, 0, i + 1, i);
    return r.integer(0, 0);
}

QList<RecordId> PgStore::referencing(const QString& name)
{
    const PgResult r = runKept(references_, {textParam(name)});
    QList<RecordId> out;
    out.reserve(r.rows());
    for (int i = 0; i < r.rows(); ++i)
        out << r.integer(i, 0);
    return out;
}

void PgStore::forEachName(const std::function<void(QStringView)>& visit)
{
    scan({schema::Name}, [&](const StoredRow& row) {
        const QString name = row.text(0);
        visit(QStringView(name));
    });
}

// One query a slice: the store's default would ask the server twice for every name.
int PgStore::namesAfter(RecordId after, int limit, const std::function<void(RecordId, QStringView)>& visit)
{
    const PgResult r = runKept(namesAfter_, {number(after), number(limit)});
    for (int i = 0; i < r.rows(); ++i) {
        const QString name = r.text(i, 1);
        visit(r.integer(i, 0), QStringView(name));
    }
    return r.rows();
}

RecordId PgStore::insertRecord(const QList<ColumnValue>& values)
{
    QStringList names, marks;
    PgParams params;
    for (const ColumnValue& c : values) {
        if (!present_[static_cast<size_t>(c.position)])
            continue;
        names << quoted(schema::columnName(c.position));
        marks << QStringLiteral("$%1").arg(names.size());
        params << valueParam(c.position, c.value);
    }
    const QString sql = names.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES RETURNING %2").arg(table_, keyColumn())
                                        : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING %4")
                                              .arg(table_, names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')), keyColumn());
    const RecordId id = run(sql.toUtf8(), params).integer(0, 0);
    wrote(id);
    return id;
}

void PgStore::updateRecord(RecordId id, const QList<ColumnValue>& values)
{
    QStringList sets;
    PgParams params;
    for (const ColumnValue& c : values) {
        if (!present_[static_cast<size_t>(c.position)])
            continue;
        params << valueParam(c.position, c.value);
        sets << QStringLiteral("%1 = $%2").arg(quoted(schema::columnName(c.position))).arg(params.size());
    }
    if (sets.isEmpty())
        return;
    params << number(id);
    run(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = $%4").arg(table_, sets.join(QLatin1Char(',')), keyColumn()).arg(params.size()).toUtf8(),
        params);
    wrote(id);
}

void PgStore::deleteRecord(RecordId id)
{
    run(QStringLiteral("DELETE FROM %1 WHERE %2 = $1").arg(table_, keyColumn()).toUtf8(), {number(id)});
    wrote(id);
}

void PgStore::deleteAll()
{
    run(QStringLiteral("DELETE FROM %1").arg(table_).toUtf8());
    wrote(0);
}

// Only our own column names, by position, ever become part of the SQL.
QString PgStore::selectList(const QList<int>& positions) const
{
    QString cols = keyColumn();
    for (int p : positions)
        cols += QStringLiteral(", ")
                + (p >= 0 && p < schema::ColumnCount && present_[static_cast<size_t>(p)] ? quoted(schema::columnName(p))
                                                                                         : QStringLiteral("NULL"));
    return cols;
}

void PgStore::scan(const QList<int>& positions, const std::function<void(const StoredRow&)>& visit)
{
    // A slice at a time, each its own statement: a family of any size is read in small
    // memory, and the visitor may call the store again between rows.
    const QByteArray sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3 > $1 ORDER BY %3 LIMIT %4")
                               .arg(selectList(positions), table_, keyColumn())
                               .arg(kReadSlice)
                               .toUtf8();
    for (RecordId after = 0;;) {
        const PgResult r = runKept(sql, {number(after)});
        for (int i = 0; i < r.rows(); ++i) {
            ResultRow source{&r, i};
            StoredRow row(&source, &cellBytes);
            row.id = after = r.integer(i, 0);
            visit(row);
        }
        if (r.rows() < kReadSlice)
            return;
    }
}

bool PgStore::fetch(RecordId id, const QList<int>& positions, const std::function<void(const StoredRow&)>& visit)
{
    return fetchMany({id}, positions, visit) > 0;
}

int PgStore::fetchMany(const std::vector<RecordId>& ids, const QList<int>& positions,
                       const std::function<void(const StoredRow&)>& visit)
{
    const QByteArray sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ANY($1::bigint[])").arg(selectList(positions), table_, keyColumn()).toUtf8();
    int found = 0;
    for (size_t from = 0; from < ids.size(); from += kReadSlice) {
        const size_t to = std::min(ids.size(), from + kReadSlice);
        const PgResult r = runKept(sql, {idArray(ids, from, to)});
        QHash<RecordId, int> rowOf;
        for (int i = 0; i < r.rows(); ++i)
            rowOf.insert(r.integer(i, 0), i);
        for (size_t k = from; k < to; ++k) {
            const auto it = rowOf.constFind(ids[k]);
            if (it == rowOf.constEnd())
                continue;
            ResultRow source{&r, *it};
            StoredRow row(&source, &cellBytes);
            row.id = ids[k];
            visit(row);
            ++found;
        }
    }
    return found;
}

void PgStore::beginBulkLoad()
{
    if (!pendingCreate_ && !inTrans_)
        run("BEGIN");
    pendingCreate_ = true;
    QStringList cols;
    for (int i = 0; i < schema::ColumnCount; ++i)
        cols << quoted(schema::columnName(i));
    run(QStringLiteral("COPY %1 (%2) FROM STDIN").arg(table_, cols.join(QLatin1Char(','))).toUtf8());
    copying_ = true;
    copyBuffer_.clear();
}

void PgStore::bulkInsert(const NewRow& row)
{
    std::array<const NewRow::Cell*, schema::ColumnCount> cells{};
    for (int i = 0; i < row.count(); ++i)
        cells[static_cast<size_t>(row.cell(i).position)] = &row.cell(i);
    for (int p = 0; p < schema::ColumnCount; ++p) {
        if (p > 0)
            copyBuffer_ += '\t';
        if (const NewRow::Cell* c = cells[static_cast<size_t>(p)])
            appendCopyText(copyBuffer_, row.bytes(*c), c->len);
        else
            copyBuffer_ += "\\N";
    }
    copyBuffer_ += '\n';
    if (copyBuffer_.size() >= kCopyChunk)
        flushCopy();
}

void PgStore::flushCopy()
{
    conn_->copyData(copyBuffer_);
    copyBuffer_.clear();
}

void PgStore::finishBulkLoad(const IndexProgress& progress)
{
    if (copying_) {
        flushCopy();
        copying_ = false;
        conn_->copyEnd();
    }
    buildIndexes(progress); // inside the load's own transaction
    run("COMMIT");
    pendingCreate_ = false;
    // Without statistics the planner reads a fresh family whole for a find or a chart
    // (seconds at 100,000 people) until autovacuum comes round to it.
    run(QStringLiteral("ANALYZE %1").arg(table_).toUtf8());
}

void PgStore::buildIndexes() { buildIndexes({}); }

void PgStore::buildIndexes(const IndexProgress& progress)
{
    const QStringList statements = pgschema::createIndexSql(schema_);
    const int total = static_cast<int>(statements.size());
    const bool own = !inTrans_ && !pendingCreate_;
    if (own)
        run("BEGIN");
    try {
        int done = 0;
        for (const QString& sql : statements) {
            if (progress && !progress(done, total))
                throw DbError(DbError::Cancelled, QStringLiteral("the indexes were not built; the family is as it was."));
            run(sql.toUtf8());
            ++done;
        }
        if (own)
            run("COMMIT");
    } catch (...) {
        if (own)
            PQclear(PQexec(conn_->get(), "ROLLBACK"));
        throw;
    }
    if (progress)
        progress(total, total);
}

void PgStore::wrote(RecordId id)
{
    // A family being made has nobody listening yet.
    if (pendingCreate_)
        return;
    if (id)
        written_.insert(id);
    else
        wroteUnnamed_ = true;
    if (!inTrans_) {
        try {
            tellOthers();
        } catch (const DbError&) {
            // The write itself is stored; the others read it when their window is next
            // activated.
        }
    }
}

void PgStore::tellOthers()
{
    // A payload has room for about 8,000 bytes; a longer list says only that much changed.
    constexpr qsizetype kPayloadRoom = 7900;
    QByteArray payload;
    if (!wroteUnnamed_) {
        for (const RecordId id : std::as_const(written_)) {
            if (!payload.isEmpty())
                payload += ',';
            payload += QByteArray::number(id);
            if (payload.size() > kPayloadRoom) {
                payload.clear();
                break;
            }
        }
    }
    written_.clear();
    wroteUnnamed_ = false;
    run("SELECT pg_catalog.pg_notify($1, $2)", {channel_, payload});
}

int PgStore::changeSocket()
{
    if (!conn_ || readOnly_ || !conn_->alive())
        return -1;
    if (!listening_) {
        // LISTEN inside a transaction would wait for its end, and vanish with a rollback.
        if (inTrans_ || pendingCreate_ || copying_)
            return -1;
        try {
            run("LISTEN " + conn_->quoteIdentifier(QString::fromLatin1(channel_)).toUtf8(), {});
        } catch (const DbError&) {
            return -1;
        }
        listening_ = true;
    }
    return PQsocket(conn_->get());
}

ChangeNews PgStore::takeChangeNews()
{
    ChangeNews news;
    news.unknown = missedNews_;
    missedNews_ = false;
    if (!conn_ || !listening_)
        return news;
    PGconn* c = conn_->get();
    // Reads what the socket holds without waiting; a connection found broken here is made
    // again by the next command, which then tells of missed news.
    if (PQconsumeInput(c) == 0) {
        missedNews_ = true;
        return news;
    }
    const int ownPid = PQbackendPID(c);
    while (PGnotify* n = PQnotifies(c)) {
        if (n->be_pid != ownPid && channel_ == n->relname) {
            const QByteArray payload(n->extra);
            if (payload.isEmpty())
                news.unknown = true;
            for (const QByteArray& part : payload.split(','))
                if (const RecordId id = part.toLongLong(); id > 0)
                    news.records.insert(id);
        }
        PQfreemem(n);
    }
    return news;
}
