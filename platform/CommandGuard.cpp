/*
 * Runs a handler and turns a DbError or other standard exception into a message box and a false
 * result; exceptions of other types pass through.
 */
#include "platform/CommandGuard.h"

#include "db/DbError.h"
#include "platform/MsgBox.h"

#include <QString>
#include <exception>

bool RunGuarded(const std::function<void()>& handler, QWidget* parent)
{
    try {
        handler();
        return true;
    } catch (const DbError& e) {
        MsgBox(e.text(), MsgButtons::OK, MsgIcon::None, QString(), 1, parent);
    } catch (const std::exception& e) {
        MsgBox(QString::fromLocal8Bit(e.what()), MsgButtons::OK, MsgIcon::None, QString(), 1, parent);
    }
    return false;
}
