#include "family/RelationGroups.h"

#include "db/Recordset.h"
#include "family/Transaction.h"

bool AddToGroup(Recordset& rs, RelationGroup group, const QString& name, WhenListed listed)
{
    for (int k = 0; k < group.size; ++k) {
        const int column = group.first + k;
        const QVariant slot = rs.field(column);
        if (slot.isNull()) {
            rs.Edit();
            rs.setField(column, name);
            rs.Update();
            return true;
        }
        if (listed == WhenListed::EndsWalk && slot.toString() == name)
            return false;
    }
    return false;
}

QStringList GroupNames(const Recordset& rs, RelationGroup group)
{
    QStringList names;
    for (int k = 0; k < group.size; ++k) {
        const QVariant v = rs.field(group.first + k);
        if (v.isNull())
            break;
        names << v.toString();
    }
    return names;
}

namespace familyops {

namespace {

void saveGroupListOnce(Store s, RelationGroup group, const QStringList& names)
{
    Transaction t(s);
    s.rs.Edit();
    WriteGroupFrom(s.rs, group, 1, names);
    s.rs.Update();
    t.commit();
}

} // namespace

void SaveGroupList(Store s, RelationGroup group, const QStringList& names)
{
    RetryOnConflict(s, [&] { saveGroupListOnce(s, group, names); });
}

void WriteGroupFrom(Recordset& rs, RelationGroup group, int firstSlot, const QStringList& names)
{
    for (int i = 0; i < names.size() && firstSlot - 1 + i < group.size; ++i)
        rs.setField(group.first + firstSlot - 1 + i, names[i]);
}

QString LineOf(const QStringList& lines, int i)
{
    return i >= 0 && i < lines.size() ? AsStoredText(lines[i]) : QStringLiteral("");
}

QString AsStoredText(const QString& s) { return s.isNull() ? QStringLiteral("") : s; }

} // namespace familyops
