#pragma once
// An editable combo box over a few fixed choices ("Male", "Female") that still takes any
// text. A completion gives the choice's own text, not the letters in the case typed
// ("m" completed is "Male", not "male"); text typed in full is kept as typed. Screen
// readers keep the box's accessible name, which the stock combo box would replace by
// its text.
#include <QComboBox>

class ChoiceBox : public QComboBox {
    Q_OBJECT
public:
    explicit ChoiceBox(QWidget* parent = nullptr);

    // Puts the choice's own text in the box when its text is a completion; call before
    // taking the text.
    void acceptCompletion();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    bool inKey_ = false;
    int completedChoice_ = -1; // the choice the completer filled the box from, or -1
};
