/*
 * An event filter on the window and its four relative lists gives Enter and Space their meaning.
 * On a list they run its double-click command for the selected line; Enter that reaches the window
 * clicks a button. The filter answers true only when it acted, so other keys go on to their usual
 * handling.
 */
#include "app/MainWindowKeys.h"

#include "app/frmMain.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>

namespace {

bool isEnter(const QKeyEvent* e)
{
    // The keypad's Enter carries KeypadModifier, which is masked out; Shift+Enter or Ctrl+Enter
    // does not count.
    return (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
           && (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

class MainWindowKeys : public QObject {
public:
    explicit MainWindowKeys(frmMain& w) : QObject(&w),
                                          w_(w)
    {
        w.installEventFilter(this);
        for (QListWidget* list : {w.listParent, w.listSibling, w.listChild, w.listSpouse})
            list->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (watched == &w_)
            return isEnter(key) && enterNobodyTook();
        if (auto* list = qobject_cast<QListWidget*>(watched))
            return (isEnter(key) || (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier)) && walk(list);
        return false;
    }

private:
    // Enter comes up to the window only when the control with the focus left it alone.
    bool enterNobodyTook()
    {
        QPushButton* button = qobject_cast<QPushButton*>(w_.focusWidget());
        if (!button)
            button = w_.cIndividual;
        // A focused button that is disabled does not fall back to cIndividual; the key is simply
        // passed on.
        if (!button->isEnabled() || !button->isVisible())
            return false;
        button->click();
        return true;
    }

    bool walk(QListWidget* list)
    {
        const QListWidgetItem* line = list->currentItem();
        // A list can have a current line that is not selected; it does not count.
        if (!line || !line->isSelected() || !w_.state().familyOpen())
            return false;
        frmMain& w = w_;
        if (list == w.listParent)
            w.runCommand([&w] { w.listParent_DblClick(); });
        else if (list == w.listSibling)
            w.runCommand([&w] { w.listSibling_DblClick(); });
        else if (list == w.listChild)
            w.runCommand([&w] { w.listChild_DblClick(); });
        else
            w.runCommand([&w] { w.listSpouse_DblClick(); });
        // Consumes the key, or Enter could travel on to the window and click a button as well.
        return true;
    }

    frmMain& w_;
};

} // namespace

// The window is the filter's QObject parent and deletes it.
void InstallMainWindowKeys(frmMain& w) { new MainWindowKeys(w); }
