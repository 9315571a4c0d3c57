#pragma once
// Name handling shared by every window: a person is known by the full name alone.
#include <QString>

class Recordset;

// Makes the record named `name` current (letter case ignored) and returns true;
// false, with the current record unchanged, when no record has that name.
bool FindIndividual(Recordset& rs, const QString& name);

// The surname with the blank in front of it ("John Smith" -> " Smith"), or the whole
// name when it is one word; empty for the empty text.
QString SurnameOf(const QString& name);
