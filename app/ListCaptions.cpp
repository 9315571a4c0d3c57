#include "app/ListCaptions.h"

#include <QLabel>
#include <QListWidget>
#include <QStyle>
#include <QVBoxLayout>

namespace {

int lineHeight(QListWidget* list)
{
    if (list->count() > 0)
        return list->sizeHintForRow(0);
    // The delegate's height for a line of this list, measured on a line taken away again.
    list->addItem(QStringLiteral("Xy"));
    const int h = list->sizeHintForRow(0);
    delete list->takeItem(0);
    return h;
}

// Where an item view draws a line's text, from the left edge of the list's frame.
int textStart(const QListWidget* list)
{
    return list->frameWidth() + list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
}

} // namespace

QWidget* LineCaptions(QListWidget* list, const QStringList& captions, QWidget* parent)
{
    const int line = lineHeight(list);
    list->setFixedHeight(line * static_cast<int>(captions.size()) + 2 * list->frameWidth());
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, list->frameWidth(), 0, list->frameWidth());
    column->setSpacing(0);
    for (const QString& text : captions) {
        auto* label = new QLabel(text, box);
        label->setFixedHeight(line);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        column->addWidget(label);
    }
    box->setFixedHeight(list->height());
    return box;
}

void AlignColumnCaption(QLabel* caption, const QListWidget* list)
{
    caption->setFont(list->font());
    caption->setMargin(0);
    caption->setIndent(textStart(list));
    caption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}
