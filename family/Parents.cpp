/*
 * Stores the father and mother of the current individual and carries the change into the records
 * of the parents and siblings. AddParents runs it all in one transaction: the individual first,
 * then each parent, then each sibling. Lookups move the recordset's current record, so the
 * individual's bookmark is taken before them and restored afterwards. A conflict restarts the
 * whole sequence from a fresh read.
 */
#include "family/Parents.h"

#include "db/NameLookups.h"
#include "db/Recordset.h"
#include "db/Schema.h"
#include "family/RelationGroups.h"
#include "family/Transaction.h"

namespace familyops {

namespace {

bool unset(const Recordset& rs, int column)
{
    const QVariant v = rs.field(column);
    return v.isNull() || v.toString().isEmpty();
}

} // namespace

namespace {

void setParentsOfOnce(Store s, const QString& father, const QString& mother)
{
    Transaction t(s);
    s.rs.Edit();
    s.rs.setField(schema::Father, AsStoredText(father));
    s.rs.setField(schema::Mother, AsStoredText(mother));
    s.rs.Update();
    t.commit();
}

} // namespace

void SetParentsOf(Store s, const QString& father, const QString& mother)
{
    RetryOnConflict(s, [&] { setParentsOfOnce(s, father, mother); });
}

namespace {

void addParentsOnce(Store s, const ParentsInput& in)
{
    Recordset& r = s.rs;
    Transaction t(s);
    RereadCurrent(r);
    // Read while the individual is still current, because both the new parents' child slots and
    // the last step need this list.
    const QStringList siblings = GroupNames(r, SiblingSlots);
    // Joins the transaction opened above, so its commit stores nothing yet and a conflict inside
    // it is passed out to AddParents for the retry.
    SetParentsOf(s, in.father, in.mother);

    const QString names[2] = {AsStoredText(in.father), AsStoredText(in.mother)};
    const QString sexes[2] = {QStringLiteral("Male"), QStringLiteral("Female")};
    for (int p = 0; p < 2; ++p) {
        const QString& parent = names[p];
        const QString& other = names[1 - p];
        if (parent.isEmpty())
            continue;
        const QVariant bookmark = r.Bookmark();
        if (FindIndividual(r, parent)) {
            // A known parent is only linked to the other one; its children stay as they are.
            if (!other.isEmpty())
                AddToGroup(r, SpouseSlots, other, WhenListed::EndsWalk);
            r.setBookmark(bookmark);
        } else {
            r.setBookmark(bookmark);
            r.AddNew();
            r.setField(schema::Name, parent);
            r.setField(schema::Sex, sexes[p]);
            // Without another parent the slot is left unwritten: AddToGroup fills only Null slots,
            // so empty text would count as taken.
            if (!other.isEmpty())
                r.setField(schema::spouseColumn(1), other);
            r.setField(schema::childColumn(1), in.individual);
            // The individual holds child slot 1, so siblings B and C go into slots 2 and 3.
            WriteGroupFrom(r, ChildSlots, 2, siblings);
            r.Update();
        }
    }

    if (!siblings.isEmpty()) {
        const QVariant bookmark = r.Bookmark();
        for (const QString& sibling : siblings) {
            if (!FindIndividual(r, sibling))
                continue;
            // A father or mother already recorded is never overwritten.
            const bool noFather = unset(r, schema::Father);
            const bool noMother = unset(r, schema::Mother);
            r.Edit();
            // A parent not given is written as empty text, which unset still reads as missing, so
            // a later command can fill it in.
            if (noFather)
                r.setField(schema::Father, names[0]);
            if (noMother)
                r.setField(schema::Mother, names[1]);
            r.Update();
        }
        r.setBookmark(bookmark);
    }
    t.commit();
}

} // namespace

void AddParents(Store s, const ParentsInput& in)
{
    RetryOnConflict(s, [&] { addParentsOnce(s, in); });
}

} // namespace familyops
