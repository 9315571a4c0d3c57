/*
 * Turns a refusal into a MsgBox call: the Warning tone gets the exclamation icon, any other tone
 * the information icon.
 */
#include "platform/RefusalBox.h"

#include "platform/MsgBox.h"

void ShowRefusal(const familyops::Refusal& refusal, QWidget* parent)
{
    const MsgIcon icon =
        refusal.tone == familyops::Refusal::Tone::Warning ? MsgIcon::Exclamation : MsgIcon::Information;
    MsgBox(refusal.prompt, MsgButtons::OK, icon, refusal.title, 1, parent);
}
