/*
 * Links a new child to a family in one transaction, moving a single shared recordset between the
 * people concerned. The individual's record must be current on entry, since the child slots are
 * written there first. A name that already has a record is only listed; otherwise its record is
 * created, then the other parent and the siblings are linked to it. Each detour to another record
 * ends by returning to the saved bookmark.
 */
#include "family/Children.h"

#include "db/NameLookups.h"
#include "db/Recordset.h"
#include "db/Schema.h"
#include "family/RelationGroups.h"
#include "family/Transaction.h"

namespace familyops {

QStringList AddToChildList(Store s, const QString& child) { return AppendToGroup(s, ChildSlots, child); }

namespace {

bool addChildOnce(Store s, const ChildInput& in, const AskSex& askSex)
{
    const QString male = QStringLiteral("Male");
    const QString female = QStringLiteral("Female");
    Recordset& r = s.rs;
    Transaction t(s);
    const QString child = LineOf(in.children, int(in.children.size()) - 1);
    QStringList others = AddToChildList(s, child);
    others.removeAll(child);
    // Committing before the early return keeps the slot entry just written, though no record is
    // created.
    if (IsRecorded(s, child)) {
        t.commit();
        return false;
    }

    const QString& other = in.otherParent;
    BeginPerson(r, child, askSex);
    WriteGroupFrom(r, SiblingSlots, 1, others);
    // Any other sex text leaves both parent fields unset, yet the other parent is still linked as
    // spouse below.
    if (in.individualSex == male) {
        r.setField(schema::Father, in.individual);
        r.setField(schema::Mother, AsStoredText(other));
    } else if (in.individualSex == female) {
        r.setField(schema::Mother, in.individual);
        r.setField(schema::Father, AsStoredText(other));
    }
    r.Update();

    // Update does not move to the new child, so this bookmark is the individual's record.
    const QVariant bookmark = r.Bookmark();
    if (!other.isEmpty()) {
        if (FindIndividual(r, other)) {
            AddToGroup(r, ChildSlots, child, WhenListed::EndsWalk);
            AddToGroup(r, SpouseSlots, in.individual, WhenListed::EndsWalk);
        } else {
            r.AddNew();
            if (in.individualSex == male)
                r.setField(schema::Sex, female);
            else if (in.individualSex == female)
                r.setField(schema::Sex, male);
            r.setField(schema::Name, other);
            r.setField(schema::childColumn(1), child);
            r.setField(schema::spouseColumn(1), in.individual);
            r.Update();
        }
        r.setBookmark(bookmark);
        // The marriage dates of a spouse linked this way stay Null.
        AddToGroup(r, SpouseSlots, other, WhenListed::EndsWalk);
    }

    // Siblings listed without a record of their own are skipped.
    if (!others.isEmpty()) {
        for (const QString& sibling : others)
            if (FindIndividual(r, sibling))
                AddToGroup(r, SiblingSlots, child, WhenListed::EndsWalk);
        r.setBookmark(bookmark);
    }
    t.commit();
    return true;
}

} // namespace

bool AddChild(Store s, const ChildInput& in, const AskSex& askSex)
{
    return RetryOnConflict(s, [&] { return addChildOnce(s, in, askSex); });
}

} // namespace familyops
