/*
 * Gives the label a text interface of its own for screen readers, made by a factory that the first
 * label installs.
 */
#include "platform/ValueLabel.h"

#include "platform/ReadOnlyText.h"

#include <QAccessibleWidget>

namespace {

class ValueLabelAccessible : public QAccessibleWidget, public ReadOnlyAccessibleText {
public:
    explicit ValueLabelAccessible(ValueLabel* label) : QAccessibleWidget(label, QAccessible::StaticText) {}

    QString shownText() const override { return static_cast<QLabel*>(widget())->text(); }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return shownText();
        return QAccessibleWidget::text(t);
    }
    void* interface_cast(QAccessible::InterfaceType t) override
    {
        // The cast picks the text interface's part of this object; with two base classes a plain
        // this would be the wrong address.
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }
};

QAccessibleInterface* valueLabelFactory(const QString&, QObject* object)
{
    if (auto* label = qobject_cast<ValueLabel*>(object))
        return new ValueLabelAccessible(label);
    // Null lets Qt ask the other factories about objects of other types.
    return nullptr;
}

} // namespace

ValueLabel::ValueLabel(QWidget* parent) : QLabel(parent)
{
    // A static runs its initializer once, so many labels still install one factory.
    static const bool installed = [] {
        QAccessible::installFactory(valueLabelFactory);
        return true;
    }();
    Q_UNUSED(installed);
    setTextFormat(Qt::PlainText);
}
