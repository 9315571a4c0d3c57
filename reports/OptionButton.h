#pragma once
// An option button that tells when it gains the focus and when the mouse button is
// released over it, after it has handled the click itself (so the choice is made first).
#include <QRadioButton>

class OptionButton : public QRadioButton {
    Q_OBJECT
public:
    using QRadioButton::QRadioButton;

signals:
    void gotFocus();
    void mouseUp();

protected:
    void focusInEvent(QFocusEvent* e) override
    {
        QRadioButton::focusInEvent(e);
        emit gotFocus();
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        QRadioButton::mouseReleaseEvent(e);
        emit mouseUp();
    }
};
