#pragma once
// A family file named on the command line (`lineary FILE.mdb`, as the desktop entry's %f
// passes it) opens at start as the Open command opens the file chosen in its dialog.
#include <QStringList>

class frmMain;

// `arguments` as QCoreApplication::arguments() gives them; the first after the program's
// name is the file. Nothing happens without one.
void OpenFamilyFromArguments(frmMain& f, const QStringList& arguments);
