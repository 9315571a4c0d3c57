/*
 * Asks through MsgBox with the second button as default, so both a stray Enter and Escape answer
 * No.
 */
#include "platform/ReplaceQuestion.h"

#include "platform/MsgBox.h"

bool ConfirmReplace(const QString& path, QWidget* parent)
{
    return MsgBox(path + QStringLiteral(" already exists, replace it?"), MsgButtons::YesNo, MsgIcon::Exclamation,
                  QStringLiteral("Save File"), 2, parent)
           == MsgResult::Yes;
}
