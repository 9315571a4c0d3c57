/*
 * Runs each dialog as a local object: exec() holds the caller until it closes, and an answer must
 * be read before the function returns.
 */
#include "individuals/NameDialogs.h"

#include "individuals/frmInput.h"
#include "individuals/frmListIndividual.h"
#include "individuals/frmSex.h"

void ShowNameEntry(MainView& main)
{
    frmInput dialog(main);
    dialog.exec();
}

QString AskSexOf(MainView& main, QWidget* parent)
{
    frmSex prompt(main, parent);
    prompt.exec();
    return prompt.answer();
}

void PickFromFamilyList(MainView& main, QWidget* parent)
{
    frmListIndividual list(main, parent);
    list.exec();
}
