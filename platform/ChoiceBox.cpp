#include "platform/ChoiceBox.h"

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

// A combo box named by its label; its value is the text in the box. The edit field is its
// child, as in the stock interface.
class ChoiceBoxAccessible : public QAccessibleWidget {
public:
    explicit ChoiceBoxAccessible(ChoiceBox* box) : QAccessibleWidget(box, QAccessible::ComboBox)
    {
        addControllingSignal(QStringLiteral("currentTextChanged(QString)"));
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return box()->currentText();
        return QAccessibleWidget::text(t);
    }

    QStringList actionNames() const override
    {
        return QStringList{showMenuAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override
    {
        if (action == showMenuAction())
            box()->showPopup();
        else
            QAccessibleWidget::doAction(action);
    }

private:
    QComboBox* box() const { return static_cast<QComboBox*>(widget()); }
};

QAccessibleInterface* choiceBoxFactory(const QString&, QObject* object)
{
    if (auto* box = qobject_cast<ChoiceBox*>(object))
        return new ChoiceBoxAccessible(box);
    return nullptr;
}

} // namespace

ChoiceBox::ChoiceBox(QWidget* parent) : QComboBox(parent)
{
    static const bool installed = [] {
        QAccessible::installFactory(choiceBoxFactory);
        return true;
    }();
    Q_UNUSED(installed);
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // Text put in from elsewhere (a record shown, a choice from the list) is no completion.
    connect(this, &QComboBox::editTextChanged, this, [this] {
        if (!inKey_)
            completedChoice_ = -1;
    });
}

void ChoiceBox::keyPressEvent(QKeyEvent* e)
{
    QLineEdit* edit = lineEdit();
    const QString before = edit->text();
    const bool typed = !e->text().isEmpty() && e->text().front().isPrint();
    inKey_ = true;
    QComboBox::keyPressEvent(e);
    inKey_ = false;
    const QString text = edit->text();
    if (text == before && !typed)
        return; // a move, or Enter taking the completion: it stands as it was
    // A completion shows as the choice's remaining letters selected behind those typed.
    completedChoice_ = -1;
    if (edit->hasSelectedText() && edit->selectionEnd() == text.size()) {
        const int choice = findText(text, Qt::MatchFixedString); // letter case aside
        if (choice >= 0 && itemText(choice) != text)
            completedChoice_ = choice;
    }
}

void ChoiceBox::acceptCompletion()
{
    if (completedChoice_ < 0)
        return;
    const QString spelt = itemText(completedChoice_);
    completedChoice_ = -1;
    if (currentText().compare(spelt, Qt::CaseInsensitive) == 0)
        setEditText(spelt);
}
