#pragma once
// The question every save dialog of the program asks before a file is replaced: the
// path followed by " already exists, replace it?", Yes and No with No the default.
#include <QString>

class QWidget;

// True when the user answered Yes.
bool ConfirmReplace(const QString& path, QWidget* parent);
