#include "db/postgres/PgSchema.h"

#include "db/Schema.h"

#include <QChar>

namespace pgschema {
namespace {

QString quoted(const QString& column) { return QLatin1Char('"') + column + QLatin1Char('"'); }

struct FoldPairs {
    QString from, to;
};

// Built from the same tables the program's own fold uses (QString::toCaseFolded maps
// each character alone, to one character), so the server's index holds the same keys.
const FoldPairs& foldPairs()
{
    static const FoldPairs pairs = [] {
        FoldPairs p;
        for (char32_t c = 0; c < 0x110000; ++c) {
            if (c >= 0xD800 && c < 0xE000)
                continue;
            const char32_t f = QChar::toCaseFolded(c);
            if (f == c)
                continue;
            p.from += QString::fromUcs4(&c, 1);
            p.to += QString::fromUcs4(&f, 1);
        }
        return p;
    }();
    return pairs;
}

} // namespace

const QString& foldFrom() { return foldPairs().from; }
const QString& foldTo() { return foldPairs().to; }

QString createFoldFunctionSql(const QString& schema)
{
    // No quote or backslash is among the characters folded, so the two literals need no
    // escaping; translate maps character for character, exactly as our fold does.
    return QStringLiteral("CREATE FUNCTION %1.%2(text) RETURNS text LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE "
                          "RETURN pg_catalog.translate($1, '%3', '%4')")
        .arg(schema, QLatin1String(schema::FoldFunction), foldFrom(), foldTo());
}

QString createTableSql(const QString& schema)
{
    QStringList cols;
    for (int i = 0; i < schema::ColumnCount; ++i) {
        QString def = quoted(schema::columnName(i)) + (schema::isDateColumn(i) ? QStringLiteral(" date") : QStringLiteral(" text"));
        if (i == schema::Name)
            def += QStringLiteral(" NOT NULL");
        cols << def;
    }
    cols << quoted(QLatin1String(KeyColumn)) + QStringLiteral(" bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY");
    return QStringLiteral("CREATE TABLE %1.\"Individual\" (\n  %2\n)").arg(schema, cols.join(QStringLiteral(",\n  ")));
}

QStringList createIndexSql(const QString& schema)
{
    QStringList sql;
    sql << QStringLiteral("CREATE INDEX IF NOT EXISTS \"IndividualNameFolded\" ON %1.\"Individual\" (%1.%2(\"Name\"))")
               .arg(schema, QLatin1String(schema::FoldFunction));
    // One partial index per reference column, as in a family file: the OR over the 37
    // columns becomes a bitmap OR of index scans that skip the records naming nobody.
    for (int c : schema::referenceColumns()) {
        const QString n = schema::columnName(c);
        sql << QStringLiteral("CREATE INDEX IF NOT EXISTS \"IndividualRef%2\" ON %1.\"Individual\" (\"%2\") WHERE \"%2\" IS NOT NULL")
                   .arg(schema, n);
    }
    return sql;
}

int indexCount() { return 1 + static_cast<int>(schema::referenceColumns().size()); }

} // namespace pgschema
