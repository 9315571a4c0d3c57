/*
 * Writes the mends of a list of findings to the family inside one transaction. Repair runs through
 * the findings once per kind of mend and hands each to apply, which moves the shared recordset to
 * the finding's record and picks a helper. The helper compares the record as it stands now with
 * what the mend relies on before it edits, and its Outcome becomes the finding's state and text.
 */
#include "check/Repair.h"

#include "db/Database.h"
#include "db/Recordset.h"
#include "db/Schema.h"
#include "family/RelationGroups.h"
#include "family/Transaction.h"

#include <QDate>

namespace familycheck {

namespace {

// Expects the first column of a group: whatever is neither the first spouse nor the first child
// column comes out as the sibling group.
RelationGroup groupAt(int first)
{
    if (first == SpouseSlots.first)
        return SpouseSlots;
    if (first == ChildSlots.first)
        return ChildSlots;
    return SiblingSlots;
}

QString quoted(const QString& s) { return QLatin1Char('\'') + s + QLatin1Char('\''); }
// Empty text counts as unset here, while the slot helpers test for Null only.
bool unset(const QVariant& v) { return v.isNull() || v.toString().isEmpty(); }

struct Outcome {
    bool mended;
    QString done;
};

Outcome mended(const QString& s) { return {true, QStringLiteral("mended: ") + s}; }
Outcome left(const QString& s) { return {false, QStringLiteral("left: ") + s}; }

// The comparison is exact, letter case included: a slot expected to hold 'anna berg' becomes 'Anna
// Berg' only while it still reads 'anna berg'.
Outcome rewrite(Recordset& rs, const Mend& m)
{
    const QVariant held = rs.field(m.column);
    if (held.isNull() || held.toString() != m.expected)
        return left(QStringLiteral("the slot changed during the repair"));
    rs.Edit();
    rs.setField(m.column, m.text);
    rs.Update();
    return mended(QStringLiteral("%1 of %2 now reads %3").arg(schema::columnName(m.column), quoted(rs.field(schema::Name).toString()), quoted(m.text)));
}

// Gathers the filled slots, then writes the whole group back: A, Null, C becomes A, C, Null. The
// refusal comes before Edit, so a refused group is not touched.
Outcome closeGaps(Recordset& rs, const Mend& m)
{
    const RelationGroup g = groupAt(m.column);
    const bool spouses = m.column == SpouseSlots.first;
    struct Slot {
        QVariant name, start, end;
    };
    QList<Slot> kept;
    for (int k = 1; k <= g.size; ++k) {
        const QVariant v = rs.field(g.first + k - 1);
        if (!v.isNull())
            kept << Slot{v, spouses ? rs.field(schema::marriageStartColumn(k)) : QVariant(),
                         spouses ? rs.field(schema::marriageEndColumn(k)) : QVariant()};
        else if (spouses && (!rs.field(schema::marriageStartColumn(k)).isNull() || !rs.field(schema::marriageEndColumn(k)).isNull()))
            return left(QStringLiteral("an empty spouse slot holds marriage dates, which moving the names up would lose"));
    }
    rs.Edit();
    // Names move up in their order; the marriage dates go with their spouse.
    for (int k = 1; k <= g.size; ++k) {
        // k counts from 1, kept from 0. Past the last kept name an empty Slot clears the old
        // place; without it C would stand twice.
        const Slot s = k <= kept.size() ? kept[k - 1] : Slot{};
        rs.setField(g.first + k - 1, s.name);
        if (spouses) {
            rs.setField(schema::marriageStartColumn(k), s.start);
            rs.setField(schema::marriageEndColumn(k), s.end);
        }
    }
    rs.Update();
    return mended(QStringLiteral("the names moved up to close the gap"));
}

// Slots count from 1, so 0 can mean that none holds exactly this name.
int slotHolding(const Recordset& rs, RelationGroup g, const QString& name)
{
    for (int k = 1; k <= g.size; ++k) {
        const QVariant v = rs.field(g.first + k - 1);
        if (!v.isNull() && v.toString() == name)
            return k;
    }
    return 0;
}

int firstFree(const Recordset& rs, RelationGroup g)
{
    for (int k = 1; k <= g.size; ++k)
        if (rs.field(g.first + k - 1).isNull())
            return k;
    return 0;
}

Outcome addToGroup(Recordset& rs, const Mend& m)
{
    const RelationGroup g = groupAt(m.column);
    const bool spouses = m.column == SpouseSlots.first;
    const QString owner = rs.field(schema::Name).toString();
    // An earlier mend may have added the same name; this one then counts as mended without a
    // second entry.
    if (slotHolding(rs, g, m.text))
        return mended(QStringLiteral("%1 lists %2 already").arg(quoted(owner), quoted(m.text)));
    // Has to be found before AddToGroup fills the slot: the dates below go to slot k, which must
    // be the one the name went into.
    const int k = firstFree(rs, g);
    if (k == 0)
        return left(QStringLiteral("%1 has no free slot").arg(quoted(owner)));
    if (spouses && (!rs.field(schema::marriageStartColumn(k)).isNull() || !rs.field(schema::marriageEndColumn(k)).isNull()))
        return left(QStringLiteral("the free spouse slot of %1 holds marriage dates of nobody").arg(quoted(owner)));
    AddToGroup(rs, g, m.text, WhenListed::EndsWalk);
    if (spouses && (m.start.isValid() || m.end.isValid())) {
        rs.Edit();
        rs.setField(schema::marriageStartColumn(k), m.start);
        rs.setField(schema::marriageEndColumn(k), m.end);
        rs.Update();
    }
    return mended(QStringLiteral("%1 added to %2 of %3").arg(quoted(m.text), schema::columnName(g.first + k - 1), quoted(owner)));
}

Outcome setParent(Recordset& rs, const Mend& m)
{
    const QString owner = rs.field(schema::Name).toString();
    const QVariant held = rs.field(m.column);
    if (!unset(held))
        return left(QStringLiteral("%1 names %2 as %3").arg(quoted(owner), quoted(held.toString()), schema::columnName(m.column)));
    rs.Edit();
    rs.setField(m.column, m.text);
    rs.Update();
    return mended(QStringLiteral("%1 of %2 set to %3").arg(schema::columnName(m.column), quoted(owner), quoted(m.text)));
}

// Serves start and end columns alike; the date is in `start` either way. Whole-number division
// finds the slot: from a first column of 16, columns 18 and 19 give 2 / 2 + 1 and 3 / 2 + 1, both
// slot 2. The spouse is compared because an earlier mend may have moved the names, and the date
// would then land on another marriage.
Outcome copyDate(Recordset& rs, const Mend& m)
{
    // Start and end columns of slot k sit at 14 + 2k and 15 + 2k.
    const int slot = (m.column - schema::MarriageStart1) / 2 + 1;
    const QVariant spouse = rs.field(schema::spouseColumn(slot));
    if (spouse.isNull() || spouse.toString() != m.expected || !rs.field(m.column).isNull())
        return left(QStringLiteral("the slot changed during the repair"));
    rs.Edit();
    rs.setField(m.column, m.start);
    rs.Update();
    return mended(QStringLiteral("%1 of %2 set to %3").arg(schema::columnName(m.column), quoted(rs.field(schema::Name).toString()), m.start.toDate().toString(Qt::ISODate)));
}

Outcome apply(Recordset& rs, const Mend& m)
{
    rs.setBookmark(QVariant::fromValue<qlonglong>(m.record));
    switch (m.op) {
    case Mend::Op::Rewrite: return rewrite(rs, m);
    case Mend::Op::CloseGaps: return closeGaps(rs, m);
    case Mend::Op::AddToGroup: return addToGroup(rs, m);
    case Mend::Op::SetParent: return setParent(rs, m);
    case Mend::Op::CopyDate: return copyDate(rs, m);
    case Mend::Op::None: break;
    }
    return left(m.why);
}

} // namespace

void Repair(Database& db, Recordset& rs, std::vector<Finding>& findings)
{
    // States are set on a copy that replaces the caller's list only after the commit, so an error
    // thrown on the way leaves `findings` as it was.
    std::vector<Finding> after = findings;
    familyops::Transaction t(familyops::Store{db, rs});
    // Names first, so that the slots compared later hold the records' own names; then the
    // gaps, so that a name added goes after the names already there.
    for (Mend::Op op : {Mend::Op::Rewrite, Mend::Op::CloseGaps, Mend::Op::AddToGroup, Mend::Op::SetParent, Mend::Op::CopyDate}) {
        for (Finding& f : after) {
            if (f.mend.op != op || f.state != Finding::State::Found)
                continue;
            const Outcome o = apply(rs, f.mend);
            f.state = o.mended ? Finding::State::Mended : Finding::State::Left;
            f.done = o.done;
        }
    }
    // Findings without a mend are passed over by the loop above. Information stays Found, so after
    // a repair that state marks what was merely reported.
    for (Finding& f : after) {
        if (f.state == Finding::State::Found && f.mend.op == Mend::Op::None) {
            f.state = f.information ? Finding::State::Found : Finding::State::Left;
            f.done = (f.information ? QStringLiteral("kept: ") : QStringLiteral("left: ")) + f.mend.why;
        }
    }
    t.commit();
    findings = std::move(after);
}

RepairResult RepairFamily(Database& db, Recordset& rs, std::vector<Finding>& findings)
{
    RepairResult r;
    // The copy comes first, so if it cannot be made the error leaves before anything is written.
    // Repair runs even with nothing to mend, because it also fills in `done`.
    if (AnythingToMend(findings))
        r.copy = MakeBeforeRepairCopy(db.path());
    Repair(db, rs, findings);
    return r;
}

} // namespace familycheck
