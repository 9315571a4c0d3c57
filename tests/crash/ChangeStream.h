#pragma once
// An endless, repeatable stream of the commands the user gives a family, made by the
// program's own family operations: new individuals, edits of their own fields, parents,
// brothers and sisters, children, spouses and marriage periods, deletions with the removal
// of the name from every record that held it. Each command is one transaction.
// The same seed on the same file makes the same changes, so a killed run can be replayed.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

class Database;
class Recordset;

// Makes changes until `keepGoing` says stop (checked between two changes).
void RunChangeStream(Database& db, Recordset& rs, std::uint32_t seed, const std::function<bool()>& keepGoing);

// Every record with every column as stored, in store order, read by a connection of its
// own: two files hold the same family exactly when their dumps are equal.
QStringList DumpFamily(const QString& path);
// The same for a family on a server, without the server's record keys: a copy numbers its
// records afresh in the same order, so two families match when their records do, in order.
// One record a line: backslashes and line breaks inside a value are escaped.
QStringList DumpSharedFamily(const QString& uri);

// For a killed family that matches neither replay: the records it holds that neither has,
// and those the replay of the reported commits has that it lost, one a line.
QString ReplayMismatch(const QStringList& now, const QStringList& before, const QStringList& after);
