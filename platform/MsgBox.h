#pragma once
// Every message the program shows goes through MsgBox, so that tests can answer it
// and read exactly what the user would have seen.
#include <QList>
#include <QString>

class QWidget;

enum class MsgButtons {
    OK,
    OKCancel,
    YesNo,
    YesNoCancel
};
enum class MsgIcon {
    None,
    Information,
    Exclamation,
    Critical,
    Question
};
enum class MsgResult {
    OK,
    Cancel,
    Yes,
    No
};

// An empty title shows the application's title, "Lineary". `defaultButton` is 1-based
// within the button set (YesNo with 2 makes No the default).
MsgResult MsgBox(const QString& prompt, MsgButtons buttons = MsgButtons::OK, MsgIcon icon = MsgIcon::None,
                 const QString& title = QString(), int defaultButton = 1, QWidget* parent = nullptr);

namespace msgbox_test {

struct Shown {
    QString prompt;
    QString title;
    MsgButtons buttons;
    MsgIcon icon;
    int defaultButton;
};

// Test mode: no box appears; each call records what it showed and takes the next queued
// answer, or the default button when none is queued.
void enable();
void disable();
void queueAnswer(MsgResult r);
QList<Shown>& shown();
void clear();

} // namespace msgbox_test
