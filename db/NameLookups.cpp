/*
 * Moves a Recordset to a person by name or by bookmark, and cuts the surname off a full name.
 */
#include "db/NameLookups.h"

#include "db/DbError.h"
#include "db/Recordset.h"

bool FindIndividual(Recordset& rs, const QString& name)
{
    rs.FindFirst(NameCriterion{name});
    return !rs.NoMatch();
}

bool FindRecord(Recordset& rs, const QVariant& bookmark)
{
    try {
        rs.setBookmark(bookmark);
        return true;
    } catch (const DbError& e) {
        if (e.number() != DbError::RecordDeleted)
            throw;
        return false;
    }
}

QString SurnameOf(const QString& name)
{
    if (name.isEmpty())
        return {};
    const qsizetype n = name.trimmed().size();
    QString t;
    // Lengthens the tail until it starts with a blank: "John Smith" stops at k = 6, "Anna" at k =
    // 4 with the whole word.
    for (qsizetype k = 1;; ++k) {
        t = name.right(k);
        if (t.startsWith(QLatin1Char(' ')) || k + 1 > n)
            break;
    }
    return t;
}
