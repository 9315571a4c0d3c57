#pragma once
// Name handling shared by every window: a person is known by the full name alone.
#include <QString>
#include <QVariant>

class Recordset;

// Makes the record named `name` current (letter case ignored) and returns true;
// false, with the current record unchanged, when no record has that name.
bool FindIndividual(Recordset& rs, const QString& name);

// Makes the record with `bookmark` current and returns true; false, with the current
// record unchanged, when that record is gone. For a caller that knows the very record a
// name stands for: names may differ only in letter case in a file another tool wrote.
bool FindRecord(Recordset& rs, const QVariant& bookmark);

// The surname with the blank in front of it ("John Smith" -> " Smith"), or the whole
// name when it is one word; empty for the empty text.
QString SurnameOf(const QString& name);
