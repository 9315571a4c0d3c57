/*
 * Maps the program's own button, icon and result values to a QMessageBox and its answer back
 * again. In test mode the same call stops before any window is made: it logs the message and
 * answers from a queue. The flag, the queue and the log are shared by the whole process without a
 * lock, so calls belong on the GUI thread.
 */
#include "platform/MsgBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QQueue>

namespace {

bool g_testMode = false;
QQueue<MsgResult>& answers()
{
    static QQueue<MsgResult> q;
    return q;
}

// The order matters: defaultButton counts along this list, and its last entry is the fallback
// answer.
QList<MsgResult> buttonsOf(MsgButtons b)
{
    switch (b) {
    case MsgButtons::OK: return {MsgResult::OK};
    case MsgButtons::OKCancel: return {MsgResult::OK, MsgResult::Cancel};
    case MsgButtons::YesNo: return {MsgResult::Yes, MsgResult::No};
    case MsgButtons::YesNoCancel: return {MsgResult::Yes, MsgResult::No, MsgResult::Cancel};
    }
    return {MsgResult::OK};
}

QMessageBox::StandardButton standard(MsgResult r)
{
    switch (r) {
    case MsgResult::OK: return QMessageBox::Ok;
    case MsgResult::Cancel: return QMessageBox::Cancel;
    case MsgResult::Yes: return QMessageBox::Yes;
    case MsgResult::No: return QMessageBox::No;
    }
    return QMessageBox::Ok;
}

} // namespace

MsgResult MsgBox(const QString& prompt, MsgButtons buttons, MsgIcon icon, const QString& title, int defaultButton,
                 QWidget* parent)
{
    const QString caption = title.isEmpty() ? QStringLiteral("Lineary") : title;
    const QList<MsgResult> set = buttonsOf(buttons);
    // Out of range falls back to the first button: 3 with YesNo gives 1, while with YesNoCancel it
    // is Cancel.
    const int def = (defaultButton >= 1 && defaultButton <= set.size()) ? defaultButton : 1;
    if (g_testMode) {
        // The default is logged after its range check, so a test sees the button that would take
        // effect.
        msgbox_test::shown().append({prompt, caption, buttons, icon, def});
        if (!answers().isEmpty())
            return answers().dequeue();
        return set[def - 1];
    }
    QMessageBox box(parent ? parent : QApplication::activeWindow());
    box.setWindowTitle(caption);
    // Prompts carry names and the store's texts, which are the user's or a file's words:
    // never markup that loads images or opens links.
    box.setTextFormat(Qt::PlainText);
    box.setText(prompt);
    switch (icon) {
    case MsgIcon::None: box.setIcon(QMessageBox::NoIcon); break;
    case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
    case MsgIcon::Exclamation: box.setIcon(QMessageBox::Warning); break;
    case MsgIcon::Critical: box.setIcon(QMessageBox::Critical); break;
    case MsgIcon::Question: box.setIcon(QMessageBox::Question); break;
    }
    for (MsgResult r : set)
        box.addButton(standard(r));
    box.setDefaultButton(standard(set[def - 1]));
    // Escape answers the box's cancelling choice; a box with only OK closes with OK.
    if (set.contains(MsgResult::Cancel))
        box.setEscapeButton(QMessageBox::Cancel);
    else if (set.contains(MsgResult::No))
        box.setEscapeButton(QMessageBox::No);
    else
        box.setEscapeButton(QMessageBox::Ok);
    const int clicked = box.exec();
    // exec returns the standard button clicked, which is matched back to the result it was made
    // from.
    for (MsgResult r : set)
        if (clicked == standard(r))
            return r;
    return set.last();
}

namespace msgbox_test {
void enable() { g_testMode = true; }
void disable() { g_testMode = false; }
void queueAnswer(MsgResult r) { answers().enqueue(r); }
QList<Shown>& shown()
{
    static QList<Shown> s;
    return s;
}
// Empties the log and the queue but leaves test mode as it is; without it a leftover answer would
// go to the next test's message.
void clear()
{
    shown().clear();
    answers().clear();
}
} // namespace msgbox_test
