#pragma once
// Help: a help file named like "app\LinearyHelp.HLP" is shown from the HTML page of the
// same base name in the program directory (LinearyHelp.html), in one help window.
#include <QString>

class QWidget;

// The page a help file name maps to.
QString HelpPagePath(const QString& helpFileName);
void ShowHelpFile(const QString& helpFileName, QWidget* parent = nullptr);

namespace help_test {
// The page the last ShowHelpFile call displayed (the help window stays a real window).
QString lastShownPage();
// The help window while it is open, else null.
QWidget* window();
} // namespace help_test
