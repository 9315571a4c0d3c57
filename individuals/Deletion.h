#pragma once
// Deleting an individual at the window: the question, the deletion, the view afterwards.
#include <QString>
#include <QVariant>

class MainView;

// Asks, deletes the record named `name`, removes the references to it and redisplays the
// main window (familyops::DeleteIndividual tells which individual is shown). `record`, the
// bookmark of the record meant when the caller knows it (the shown individual, a line of
// the member list), is the one deleted, never another of the same name in other letter
// case. When any write fails, nothing is deleted and the error leaves the function. An
// empty family is left with the view cleared and only "In&dividual" enabled. Returns the
// bookmark of the record deleted (or of `record` when it was already gone); null when
// nothing was deleted (answered No, or no record of that name).
QVariant DeleteIndividual(MainView& f, const QString& name, const QVariant& record = {});
