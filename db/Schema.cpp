/*
 * Maps the column positions to their names and back, and writes the SQL for the table and its
 * indexes from that one mapping. The name array is filled on first use and kept; the reverse
 * lookup is a hash built from it. The table SQL walks the positions in ascending order, so a
 * column's place in the table equals its position in the enum.
 */
#include "db/Schema.h"

#include <QHash>
#include <QStringList>

namespace schema {
namespace {

std::array<QString, ColumnCount> buildNames()
{
    std::array<QString, ColumnCount> n;
    n[Name] = QStringLiteral("Name");
    n[Sex] = QStringLiteral("Sex");
    n[BirthDay] = QStringLiteral("BirthDay");
    n[BornPlace] = QStringLiteral("BornPlace");
    n[DeathDay] = QStringLiteral("DeathDay");
    n[DeadPlace] = QStringLiteral("DeadPlace");
    n[Remark] = QStringLiteral("Remark");
    n[Father] = QStringLiteral("Father");
    n[Mother] = QStringLiteral("Mother");
    n[Extra1] = QStringLiteral("Extra1");
    n[Extra2] = QStringLiteral("Extra2");
    n[Extra3] = QStringLiteral("Extra3");
    n[Extra4] = QStringLiteral("Extra4");
    // Start and end dates alternate: k = 1 fills 16 and 17, k = 5 fills 24 and 25. With the 13
    // names above, these 15 and the 30 below, all 58 slots get a name; one left out would put a
    // nameless column into the table SQL.
    for (int k = 1; k <= MaxSpouses; ++k) {
        n[spouseColumn(k)] = QStringLiteral("Spouse%1").arg(k);
        n[marriageStartColumn(k)] = QStringLiteral("MarriageStart%1").arg(k);
        n[marriageEndColumn(k)] = QStringLiteral("MarriageEnd%1").arg(k);
    }
    for (int k = 1; k <= MaxChildren; ++k)
        n[childColumn(k)] = QStringLiteral("Child%1").arg(k);
    for (int k = 1; k <= MaxSiblings; ++k)
        n[siblingColumn(k)] = QStringLiteral("Sibling%1").arg(k);
    return n;
}

const std::array<QString, ColumnCount>& names()
{
    static const auto n = buildNames();
    return n;
}

} // namespace

QString columnName(int position)
{
    // Checked before the cast, which would turn -1, the result of a failed columnPosition, into a
    // huge index.
    if (position < 0 || position >= ColumnCount)
        return {};
    return names()[static_cast<size_t>(position)];
}

int columnPosition(const QString& name)
{
    static const QHash<QString, int> index = [] {
        QHash<QString, int> h;
        for (int i = 0; i < ColumnCount; ++i)
            h.insert(names()[static_cast<size_t>(i)], i);
        return h;
    }();
    return index.value(name, -1);
}

bool isDateColumn(int position)
{
    // The marriage dates fill 16 to 25 without a gap, so one range covers both starts and ends.
    return position == BirthDay || position == DeathDay
           || (position >= marriageStartColumn(1) && position <= marriageEndColumn(MaxSpouses));
}

const std::array<int, 37>& referenceColumns()
{
    static const std::array<int, 37> cols = [] {
        // 2 + 5 + 15 + 15 = 37: the size must grow with the limits, as nothing here checks i
        // against it.
        std::array<int, 37> c{};
        size_t i = 0;
        c[i++] = Father;
        c[i++] = Mother;
        for (int k = 1; k <= MaxSpouses; ++k)
            c[i++] = spouseColumn(k);
        for (int k = 1; k <= MaxChildren; ++k)
            c[i++] = childColumn(k);
        for (int k = 1; k <= MaxSiblings; ++k)
            c[i++] = siblingColumn(k);
        return c;
    }();
    return cols;
}

QString createTableSql()
{
    QStringList cols;
    for (int i = 0; i < ColumnCount; ++i) {
        QString def = columnName(i) + (isDateColumn(i) ? QStringLiteral(" DATE") : QStringLiteral(" TEXT"));
        if (i == Name)
            def += QStringLiteral(" NOT NULL");
        cols << def;
    }
    return QStringLiteral("CREATE TABLE Individual (\n  %1\n)").arg(cols.join(QStringLiteral(",\n  ")));
}

QStringList createIndexSql()
{
    QStringList sql;
    // SQLite uses this index only for queries that apply the same function to Name.
    sql << QStringLiteral("CREATE INDEX IF NOT EXISTS IndividualNameFolded ON Individual(%1(Name))")
               .arg(QLatin1String(FoldFunction));
    // One partial index per reference column: an OR over the 37 columns is then answered
    // by a multi-index OR without touching the records that name nobody.
    for (int c : referenceColumns()) {
        const QString n = columnName(c);
        sql << QStringLiteral("CREATE INDEX IF NOT EXISTS IndividualRef%1 ON Individual(%1) WHERE %1 IS NOT NULL").arg(n);
    }
    return sql;
}

} // namespace schema
