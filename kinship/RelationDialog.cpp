/*
 * Gives the relation dialogs their shared frame, keyboard and error behaviour. An exception in a
 * button handler is kept in failure_ and closes the dialog; an opener that calls rethrowFailure()
 * after exec() then gets it again outside the event loop.
 */
#include "kinship/RelationDialog.h"

#include <stdexcept>

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

RelationDialog::RelationDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                          | Qt::MSWindowsFixedSizeDialogHint)
{
    setModal(true);
}

void RelationDialog::rethrowFailure() const
{
    if (failure_)
        std::rethrow_exception(failure_);
}

void RelationDialog::connectButton(QPushButton* button, std::function<void()> handler)
{
    connect(button, &QPushButton::clicked, this, [this, handler] {
        try {
            handler();
        } catch (const std::exception&) {
            // The exception must not travel through Qt's event dispatch, so it is stored. done()
            // is used because reject() is overridden by the dialogs as their Cancel, with its side
            // effects.
            failure_ = std::current_exception();
            done(QDialog::Rejected);
        }
    });
}

void RelationDialog::keyPressEvent(QKeyEvent* event)
{
    // Only a plain Escape is swallowed; other keys, such as Enter for the default button, keep
    // their QDialog meaning.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void RelationDialog::startAtBeginning(QLineEdit* box) { startAtBeginning_ << box; }

void RelationDialog::setCaption(QLabel* label, QLineEdit* box, const QString& text)
{
    // "A & B" becomes "A && B" on the label, while the accessible name keeps the single "&".
    label->setText(QString(text).replace(QLatin1Char('&'), QStringLiteral("&&")));
    box->setAccessibleName(text);
}

void RelationDialog::setVisible(bool visible)
{
    // Showing a dialog hands its focus box a Tab focus, which selects the whole text.
    QDialog::setVisible(visible);
    if (!visible)
        return;
    for (QLineEdit* box : std::as_const(startAtBeginning_)) {
        box->deselect();
        box->setCursorPosition(0);
    }
}

QPushButton* RelationDialog::makeButton(const QString& caption, const QString& tip)
{
    auto* b = new QPushButton(caption, this);
    b->setAutoDefault(false);
    if (!tip.isEmpty()) {
        b->setToolTip(tip);
        b->setAccessibleDescription(tip);
    }
    return b;
}
