#pragma once
// A family on a server: one schema per family holding the table Individual (the 58 columns
// of db/Schema.h in their order, DATE columns as date, then our own record key), the
// folding function the name index is built on, and the lookup indexes.
#include <QString>
#include <QStringList>

namespace pgschema {

// The key column after the 58: the record's RecordId, given out in ascending order.
inline constexpr const char* KeyColumn = "RecordId";

// `schema` is the family's schema name already quoted as an identifier.
QString createFoldFunctionSql(const QString& schema);
QString createTableSql(const QString& schema);
QStringList createIndexSql(const QString& schema);
// How many indexes of ours a complete family has (the name index and the 37 references).
int indexCount();

// The folding function's pairs: every character our fold changes, and what it becomes,
// in the same order (one character each, as the fold maps one character to one).
const QString& foldFrom();
const QString& foldTo();

} // namespace pgschema
