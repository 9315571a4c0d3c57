#pragma once
// The common ground of the relation dialogs: a fixed dialog frame without minimise and
// maximise buttons; Escape does not cancel; closing from the frame is the dialog's Cancel
// (each dialog overrides reject()). A record-store error inside a button's handler closes
// the dialog and is handed to the command that opened it, which then stops.
#include <QDialog>
#include <QList>
#include <QString>
#include <exception>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

class RelationDialog : public QDialog {
    Q_OBJECT
public:
    // After exec(): raises the record-store error that closed the dialog, if any.
    void rethrowFailure() const;
    void setVisible(bool visible) override;

protected:
    explicit RelationDialog(QWidget* parent);
    // Connects the button's click to `handler`, run under the error hand-over above.
    void connectButton(QPushButton* button, std::function<void()> handler);
    void keyPressEvent(QKeyEvent* event) override;
    // A box pre-filled with a surname waits for the first name to be typed in front of it:
    // when the dialog shows, the cursor is put at its start instead of the text selected.
    void startAtBeginning(QLineEdit* box);
    // A button that is never pressed by Enter unless made the default; its tooltip is also
    // its description for screen readers.
    QPushButton* makeButton(const QString& caption, const QString& tip = QString());
    // Shows `text`, which names people, on the box's label, and names the box by it. The
    // label is the box's buddy, where "&" marks a shortcut: a name's "&" is shown as such.
    static void setCaption(QLabel* label, QLineEdit* box, const QString& text);

private:
    std::exception_ptr failure_;
    QList<QLineEdit*> startAtBeginning_;
};
