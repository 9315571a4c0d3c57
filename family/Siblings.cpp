#include "family/Siblings.h"

#include "db/NameLookups.h"
#include "db/Recordset.h"
#include "db/Schema.h"
#include "family/RelationGroups.h"
#include "family/Transaction.h"

namespace familyops {

void SaveSiblings(Store s, const QStringList& siblings) { SaveGroupList(s, SiblingSlots, siblings); }

namespace {

bool addSiblingOnce(Store s, const SiblingInput& in, const AskSex& askSex)
{
    Recordset& r = s.rs;
    Transaction t(s);
    SaveSiblings(s, in.siblings);

    const QString newName = LineOf(in.siblings, int(in.siblings.size()) - 1);
    if (IsRecorded(s, newName)) {
        t.commit();
        return false;
    }

    const QStringList others = in.siblings.mid(0, in.siblings.size() - 1);
    BeginPerson(r, newName, askSex);
    r.setField(schema::siblingColumn(1), in.individual);
    WriteGroupFrom(r, SiblingSlots, 2, others);
    if (!in.parents.isEmpty()) {
        r.setField(schema::Father, LineOf(in.parents, 0));
        r.setField(schema::Mother, LineOf(in.parents, 1));
    }
    r.Update();

    const QVariant bookmark = r.Bookmark();
    // A parent lists the new child in its first free slot; the slots are not searched for
    // the name first.
    for (int p = 0; p < 2; ++p) {
        const QString parent = LineOf(in.parents, p);
        if (!parent.isEmpty() && FindIndividual(r, parent))
            AddToGroup(r, ChildSlots, newName, WhenListed::NotLooked);
    }
    r.setBookmark(bookmark);

    if (!others.isEmpty()) {
        for (const QString& other : others)
            if (FindIndividual(r, other))
                AddToGroup(r, SiblingSlots, newName, WhenListed::NotLooked);
        r.setBookmark(bookmark);
    }
    t.commit();
    return true;
}

} // namespace

bool AddSibling(Store s, const SiblingInput& in, const AskSex& askSex)
{
    return RetryOnConflict(s, [&] { return addSiblingOnce(s, in, askSex); });
}

} // namespace familyops
