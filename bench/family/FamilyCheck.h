#pragma once
// Checks that a family file keeps the rules every writer of the program keeps: one record
// per name (letter case ignored), relation groups without gaps, every relation on both
// sides (spouses with the same marriage dates), dates in the stored form.
#include <QString>
#include <QStringList>

// The problems found, at most maxProblems of them; empty when the family is sound.
QStringList CheckFamily(const QString& path, int maxProblems = 20);
