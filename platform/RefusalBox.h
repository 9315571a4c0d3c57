#pragma once
// A refusal of the family layer, shown as the window's message box with an OK button.
#include "family/InputChecks.h"

class QWidget;

void ShowRefusal(const familyops::Refusal& refusal, QWidget* parent);

// Shows the refusal when there is one; true when the input was refused.
inline bool Refused(const familyops::Check& check, QWidget* parent)
{
    if (!check)
        return false;
    ShowRefusal(*check, parent);
    return true;
}
