#pragma once
// Deleting an individual at the window: the question, the deletion, the view afterwards.
#include <QString>
#include <QVariant>

class MainView;

// Asks, deletes the record named `name`, removes the references to it and redisplays the
// main window (familyops::DeleteIndividual tells which individual is shown). When any write
// fails, nothing is deleted and the error leaves the function. An empty family is left
// with the view cleared and only "In&dividual" enabled. Returns the bookmark the deleted
// record had; null when nothing was deleted (answered No, or no record of that name).
QVariant DeleteIndividual(MainView& f, const QString& name);
