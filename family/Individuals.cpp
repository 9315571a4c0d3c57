/*
 * Creates, edits and deletes a person's own record through the store's shared recordset, whose
 * current record is both input and result. Creating and deleting each run in a transaction inside
 * RetryOnConflict, while a field edit is a single Edit and Update on the current record. Deleting
 * also clears the name from other records and then chooses which record becomes current.
 */
#include "family/Individuals.h"

#include "db/DateTest.h"
#include "db/Database.h"
#include "db/NameLookups.h"
#include "db/Recordset.h"
#include "db/Schema.h"
#include "family/ReferenceRemoval.h"
#include "family/RelationGroups.h"
#include "family/Transaction.h"

namespace familyops {

bool IsRecorded(Store s, const QString& name)
{
    // The lookup moves the recordset, so the position is saved first; with no current record there
    // is nothing to restore.
    const QVariant bookmark = s.rs.hasCurrent() ? s.rs.Bookmark() : QVariant();
    const bool found = FindIndividual(s.rs, name);
    if (bookmark.isValid())
        s.rs.setBookmark(bookmark);
    return found;
}

void BeginPerson(Recordset& rs, const QString& name, const AskSex& askSex)
{
    rs.AddNew();
    rs.setField(schema::Name, name);
    const QString sex = askSex ? askSex() : QString();
    if (!sex.isEmpty())
        rs.setField(schema::Sex, sex);
}

namespace {

void addIndividualOnce(Store s, const QString& name, const AskSex& askSex)
{
    Transaction t(s);
    BeginPerson(s.rs, name, askSex);
    s.rs.Update();
    t.commit();
    // Update leaves the earlier record current, so the new one is selected through LastModified.
    s.rs.setBookmark(s.rs.LastModified());
}

} // namespace

void AddIndividual(Store s, const QString& name, const AskSex& askSex)
{
    RetryOnConflict(s, [&] { addIndividualOnce(s, name, askSex); });
}

FieldEdit EditOwnField(Store s, int column, const QString& text)
{
    // A value left unset is stored as Null, which is how an empty date, sex or remark is cleared.
    QVariant value;
    switch (column) {
    case schema::BornPlace:
    case schema::DeadPlace:
        value = AsStoredText(text);
        break;
    case schema::BirthDay:
    case schema::DeathDay:
        if (!text.isEmpty()) {
            const auto date = datetest::parse(text);
            // Returning before Edit means no pending edit has to be cancelled.
            if (!date)
                return FieldEdit::NotADate;
            value = *date;
        }
        break;
    default:
        if (!text.isEmpty())
            value = text;
        break;
    }
    // One Update is one commit of its own; a refused one leaves the record as it was.
    s.rs.Edit();
    try {
        s.rs.setField(column, value);
        s.rs.Update();
    } catch (...) {
        s.rs.CancelUpdate();
        throw;
    }
    // Inside an outer transaction the change is not final yet, so it is not reported as stored
    // here.
    if (!s.db.inTransaction())
        noteCommandStored();
    return FieldEdit::Stored;
}

namespace {

bool deleteIndividualOnce(Store s, const QString& name, const QVariant& record)
{
    Recordset& rs = s.rs;
    const QVariant shown = rs.hasCurrent() ? rs.Bookmark() : QVariant();
    QVariant deleted;
    QVariant after;
    // The record and every reference to it go together or not at all: a family is never
    // left naming somebody who is gone. One commit is also many times faster than one
    // for each record changed.
    Transaction t(s);
    if (record.isValid() ? FindRecord(rs, record) : FindIndividual(rs, name)) {
        deleted = rs.Bookmark();
        rs.Delete();
        // Picks the successor while the position is still known, wrapping at the end: of A, B, C,
        // deleting B gives C, and deleting C gives A.
        rs.MoveNext();
        if (rs.Eof())
            rs.MoveFirst();
        if (rs.hasCurrent())
            after = rs.Bookmark();
    }
    // Runs even when no record was found, so a name that exists only as a reference is removed
    // too.
    if (rs.hasRecords())
        RemoveNameReferences(rs, name);
    t.commit();

    if (!rs.hasRecords())
        return false;
    if (shown.isValid() && shown != deleted)
        rs.setBookmark(shown);
    else if (after.isValid())
        rs.setBookmark(after);
    else
        rs.MoveFirst();
    return true;
}

} // namespace

bool DeleteIndividual(Store s, const QString& name, const QVariant& record)
{
    return RetryOnConflict(s, [&] { return deleteIndividualOnce(s, name, record); });
}

void DeleteAllIndividuals(Store s) { s.rs.DeleteAll(); }

} // namespace familyops
