#pragma once
// A person's own record: creating it, changing its own fields, deleting it.
#include "family/Store.h"

#include <QString>
#include <QVariant>
#include <functional>

class Recordset;

namespace familyops {

// Asked between AddNew and Update of a person being created: "Male", "Female", or empty
// text for no answer. The answer may already have been written into the new record.
using AskSex = std::function<QString()>;

// Whether a record has `name` (letter case ignored); the current record stays current.
bool IsRecorded(Store s, const QString& name);

// Begins the record of a person being created (AddNew, Name, and Sex as answered); the
// caller fills in the rest and calls Update.
void BeginPerson(Recordset& rs, const QString& name, const AskSex& askSex);

// Creates the record of `name` (Name, and Sex as answered) and makes it current.
void AddIndividual(Store s, const QString& name, const AskSex& askSex);

enum class FieldEdit {
    Stored,
    NotADate
};

// Stores the text of one of the current record's own boxes into `column` (Sex, BirthDay,
// BornPlace, DeathDay, DeadPlace or Remark). An empty box stores Null, except for the two
// places, which keep empty text; a date column takes only text that passes the date
// test, and NotADate leaves the record unchanged.
FieldEdit EditOwnField(Store s, int column, const QString& text);

// Deletes the record of `name` (when there is one) and takes the name out of every other
// record, in one transaction. `record`, when given, is the bookmark of the very record
// meant: a family written by another tool may hold names that differ only in letter
// case, and the lookup by name would take the first of them; when that record is gone
// nothing is deleted. False when the family is empty afterwards. Otherwise the
// individual current before is current again when it still exists, else the record after
// the deleted one, else the first.
bool DeleteIndividual(Store s, const QString& name, const QVariant& record = {});

// Empties the family at once; afterwards there is no current record.
void DeleteAllIndividuals(Store s);

} // namespace familyops
