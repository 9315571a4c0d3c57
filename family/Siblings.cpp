#include "family/Siblings.h"

#include "db/NameLookups.h"
#include "db/Recordset.h"
#include "db/Schema.h"
#include "family/RelationGroups.h"
#include "family/Transaction.h"

namespace familyops {

QStringList AddToSiblingList(Store s, const QString& sibling) { return AppendToGroup(s, SiblingSlots, sibling); }

namespace {

// The parent list as the window shows it from the current record: no lines, or father and
// mother.
QStringList parentLines(const Recordset& r)
{
    const QVariant father = r.field(schema::Father);
    const QVariant mother = r.field(schema::Mother);
    if (father.isNull() && mother.isNull())
        return {};
    return {AsStoredText(father.toString()), AsStoredText(mother.toString())};
}

bool addSiblingOnce(Store s, const SiblingInput& in, const AskSex& askSex)
{
    Recordset& r = s.rs;
    Transaction t(s);
    const QString newName = LineOf(in.siblings, int(in.siblings.size()) - 1);
    QStringList others = AddToSiblingList(s, newName);
    others.removeAll(newName);
    const QStringList parents = parentLines(r);
    if (IsRecorded(s, newName)) {
        t.commit();
        return false;
    }

    BeginPerson(r, newName, askSex);
    r.setField(schema::siblingColumn(1), in.individual);
    WriteGroupFrom(r, SiblingSlots, 2, others);
    if (!parents.isEmpty()) {
        r.setField(schema::Father, LineOf(parents, 0));
        r.setField(schema::Mother, LineOf(parents, 1));
    }
    r.Update();

    const QVariant bookmark = r.Bookmark();
    // A parent lists the new child in its first free slot; the slots are not searched for
    // the name first.
    for (int p = 0; p < 2; ++p) {
        const QString parent = LineOf(parents, p);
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
