/*
 * Presents the painted chart to assistive technology as a tree: one interface for the view and,
 * below it, one child per name box. InstallChartAccessibility registers chartFactory, which Qt
 * calls when somebody asks for a ChartView's interface; the box interfaces are then created on
 * first request and kept by id. One number serves as child index, position in ids_ and row in
 * chart::boxLayouts(). Names and focus are read from the view at each query, so a newly loaded
 * chart needs no copying here.
 */
#include "chart/ChartAccessible.h"

#include "chart/ChartModel.h"
#include "chart/ChartView.h"
#include "platform/ReadOnlyText.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <array>

using chart::BoxId;

namespace {

QString capitalised(const char* text)
{
    QString s = QString::fromLatin1(text);
    if (!s.isEmpty())
        s[0] = s[0].toUpper();
    return s;
}

// A box is read-only text: screen readers read the name shown through the text
// interface ("Father: Otto Holm"), the place in the family being the box's name.
class ChartBoxAccessible : public QAccessibleInterface, public ReadOnlyAccessibleText {
public:
    // `index` must lie in 0..BoxCount-1, since the methods index the layout table with it
    // unchecked; ChartViewAccessible::child tests it first.
    ChartBoxAccessible(ChartView* view, int index) : view_(view),
                                                     index_(index) {}

    bool isValid() const override { return view_ != nullptr; }
    // No QObject stands behind a painted box, so Qt cannot reach this interface through an object;
    // the parent registers it by hand.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return view_->window()->windowHandle(); }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(view_); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    void setText(QAccessible::Text, const QString&) override {}
    QAccessible::Role role() const override { return QAccessible::EditableText; }
    void* interface_cast(QAccessible::InterfaceType t) override
    {
        // The caller gets a bare void*, so the cast must pick the text interface's own base
        // subobject, whose address may differ from `this`.
        return t == QAccessible::TextInterface ? static_cast<QAccessibleTextInterface*>(this) : nullptr;
    }

    QString text(QAccessible::Text t) const override
    {
        const chart::BoxLayout& l = chart::boxLayouts()[static_cast<size_t>(index_)];
        switch (t) {
        case QAccessible::Name: return capitalised(l.holds);
        case QAccessible::Value: return shownText();
        case QAccessible::Description:
            return l.kind == chart::BoxKind::Centre ? QString() : ChartView::boxToolTip();
        default: return QString();
        }
    }

    QRect rect() const override
    {
        const QRect r = view_->boxRect(chart::boxLayouts()[static_cast<size_t>(index_)].id);
        return QRect(view_->mapToGlobal(r.topLeft()), r.size());
    }

    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.readOnly = true;
        s.focusable = true;
        // Keyboard focus belongs to the widget and the view tracks the box within it, so both must
        // agree.
        s.focused = view_->hasFocus() && chart::indexOf(view_->focusBox()) == index_;
        return s;
    }

    QString shownText() const override
    {
        return view_->model().box(chart::boxLayouts()[static_cast<size_t>(index_)].id).Text;
    }

private:
    ChartView* view_;
    int index_;
};

class ChartViewAccessible : public QAccessibleWidget {
public:
    explicit ChartViewAccessible(ChartView* view) : QAccessibleWidget(view, QAccessible::Graphic) { ids_.fill(0); }
    ~ChartViewAccessible() override
    {
        // Boxes have no QObject whose destruction would remove them from Qt's registry, so they
        // are deleted here by id; 0 marks a box nobody asked for.
        for (QAccessible::Id id : ids_)
            if (id)
                QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return chart::BoxCount; }
    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= chart::BoxCount)
            return nullptr;
        QAccessible::Id& id = ids_[static_cast<size_t>(index)];
        if (!id)
            id = QAccessible::registerAccessibleInterface(new ChartBoxAccessible(view(), index));
        return QAccessible::accessibleInterface(id);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // Compares only boxes already created, so a search creates none.
        for (int i = 0; i < chart::BoxCount; ++i)
            if (ids_[static_cast<size_t>(i)] && QAccessible::accessibleInterface(ids_[static_cast<size_t>(i)]) == child)
                return i;
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        const auto id = view()->boxAt(view()->mapFromGlobal(QPoint(x, y)));
        return id ? child(chart::indexOf(*id)) : nullptr;
    }
    QAccessibleInterface* focusChild() const override
    {
        return view()->hasFocus() ? child(chart::indexOf(view()->focusBox())) : nullptr;
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return view()->model().Label1;
        return QAccessibleWidget::text(t);
    }

private:
    // The cast holds because chartFactory constructs this class only for a ChartView.
    ChartView* view() const { return static_cast<ChartView*>(widget()); }
    // Mutable because the const child() fills in ids on first use.
    mutable std::array<QAccessible::Id, chart::BoxCount> ids_;
};

QAccessibleInterface* chartFactory(const QString&, QObject* object)
{
    if (auto* view = qobject_cast<ChartView*>(object))
        return new ChartViewAccessible(view);
    return nullptr;
}

} // namespace

void InstallChartAccessibility()
{
    static bool installed = false;
    if (!installed) {
        QAccessible::installFactory(chartFactory);
        installed = true;
    }
}

void NotifyChartFocus(ChartView* view, BoxId id)
{
    // Without a listener, or while another widget has the focus, no event is sent and no box
    // interface is created.
    if (!QAccessible::isActive() || !view->hasFocus())
        return;
    if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(view))
        if (QAccessibleInterface* child = iface->child(chart::indexOf(id))) {
            QAccessibleEvent ev(child, QAccessible::Focus);
            QAccessible::updateAccessibility(&ev);
        }
}
