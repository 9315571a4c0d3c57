/*
 * Puts a name into the first Null slot of a relation group and stores the record at once.
 */
#include "kinship/RelationWalk.h"

#include "db/Recordset.h"

bool AddToGroup(Recordset& rs, RelationGroup group, const QString& name, WhenListed listed)
{
    for (int k = 0; k < group.size; ++k) {
        const int column = group.first + k;
        const QVariant slot = rs.field(column);
        // With slots "Ann", Null, Null the name goes into the second.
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
