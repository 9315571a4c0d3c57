/*
 * Breaks the records of a report run into placed lines of text and paints them a page at a time.
 * The constructor works out page, margin and column sizes in points; measure() then walks all
 * records and notes in starts_ the record and line each page begins with. paintPage() goes from
 * one start to the next and gets the same lines again from blockAt(). Both passes rely on block()
 * giving the same lines for the same record, so nothing it reads may change between them.
 */
#include "reports/render/ReportLayout.h"

#include "db/DateTest.h"
#include "reports/render/PageCanvas.h"

#include <QPainter>
#include <QPaintDevice>

namespace {

constexpr qreal kPointsPerMm = 72.0 / 25.4;

QPageSize::PageSizeId sizeId(const QString& name)
{
    if (name == QLatin1String("A3"))
        return QPageSize::A3;
    if (name == QLatin1String("A5"))
        return QPageSize::A5;
    if (name == QLatin1String("Letter"))
        return QPageSize::Letter;
    if (name == QLatin1String("Legal"))
        return QPageSize::Legal;
    return QPageSize::A4;
}

} // namespace

// Keeps references into the run, which must outlive the layout. The measures are built from the
// fonts, so the fonts have to stay declared before them.
ReportLayout::ReportLayout(const ReportRun& run)
    : run_(run),
      t_(run.layout),
      font_(ReportFont(t_.font, t_.fontSize)),
      bold_(ReportFont(t_.font, t_.fontSize, true)),
      title_(ReportFont(t_.font, t_.titleSize, true)),
      measure_(font_),
      measureBold_(bold_),
      measureTitle_(title_)
{
    page_ = QPageSize(sizeId(t_.pageSize)).size(QPageSize::Point);
    if (t_.landscape)
        page_.transpose();
    margin_ = t_.marginMm * kPointsPerMm;
    contentWidth_ = page_.width() - 2 * margin_;
    labelWidth_ = t_.labelWidthMm * kPointsPerMm;
    line_ = std::max(measure_.lineSpacing(), measureBold_.lineSpacing());
    blockGap_ = t_.layout == ReportTemplate::Layout::Blocks ? line_ * 0.6 : 0;

    if (t_.layout == ReportTemplate::Layout::Table) {
        qreal given = 0;
        int unsized = 0;
        for (const TemplateField& f : t_.fields) {
            given += f.widthPercent;
            unsized += f.widthPercent <= 0;
        }
        // Columns without a width share equally what the others leave of 100, and dividing by the
        // total makes the row fill the content width: 50, 0, 0 gives 50, 25, 25, while 80 and 40
        // add up to 120 and become two thirds and one third.
        const qreal rest = unsized ? std::max<qreal>(0, 100 - given) / unsized : 0;
        const qreal total = given + rest * unsized;
        qreal x = margin_;
        for (const TemplateField& f : t_.fields) {
            const qreal w = contentWidth_ * (f.widthPercent > 0 ? f.widthPercent : rest) / total;
            columnX_.push_back(x);
            columnWidth_.push_back(w);
            x += w;
        }
    }
    // Must stay below what paintFrame() draws: its rule lies 1.35 lines under the title and the
    // body starts at 1.6; in a table the second rule comes at 2.65 lines and the body at 3.
    bodyTop_ = margin_ + measureTitle_.lineSpacing() + line_ * 1.6;
    if (t_.layout == ReportTemplate::Layout::Table)
        bodyTop_ += line_ * 1.4;
    bodyBottom_ = page_.height() - margin_ - line_ * 1.5;
}

QString ReportLayout::dataFile() const { return run_.source.path(); }

QPageSize ReportLayout::pageSize() const { return QPageSize(sizeId(t_.pageSize)); }

QPageLayout::Orientation ReportLayout::orientation() const
{
    return t_.landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
}

// Adds one cell to lines that may already hold the cells to its left, growing them only when this
// one is taller. A null label means no label column, as in tables; an empty one still indents the
// text by the label width.
void ReportLayout::addCell(std::vector<Line>& lines, qreal x, qreal width, const QString& label, const QString& text,
                           const TemplateField& f) const
{
    const bool heading = f.style == TemplateField::Style::Heading;
    const bool boldText = heading || f.style == TemplateField::Style::Bold;
    const TextMeasure& m = boldText ? measureBold_ : measure_;
    qreal textX = x;
    qreal textWidth = width;
    if (!heading && !label.isNull()) {
        textX += labelWidth_;
        textWidth -= labelWidth_;
    }
    const QStringList wrapped = text.isEmpty() ? QStringList{QString()} : m.wrap(text, std::max<qreal>(textWidth, 10));
    if (lines.size() < static_cast<size_t>(wrapped.size()))
        lines.resize(static_cast<size_t>(wrapped.size()));
    if (!heading && !label.isEmpty())
        lines[0].push_back({x, label, true});
    for (qsizetype i = 0; i < wrapped.size(); ++i) {
        if (wrapped[i].isEmpty())
            continue;
        qreal px = textX;
        // Text 60 wide in a cell of 100 moves 40 to the right, or 20 when centred.
        if (f.align != TemplateField::Align::Left) {
            const qreal free = textWidth - m.width(wrapped[i]);
            px += f.align == TemplateField::Align::Right ? free : free / 2;
        }
        lines[static_cast<size_t>(i)].push_back({px, wrapped[i], boldText});
    }
}

std::vector<ReportLayout::Line> ReportLayout::block(const ReportRecord& record) const
{
    std::vector<Line> out;
    if (t_.layout == ReportTemplate::Layout::Table) {
        std::vector<Line> row;
        const qreal pad = 3;
        for (size_t i = 0; i < static_cast<size_t>(t_.fields.size()); ++i) {
            const TemplateField& f = t_.fields[static_cast<qsizetype>(i)];
            addCell(row, columnX_[i], columnWidth_[i] - pad, QString(), f.text(record, run_.printed), f);
        }
        if (row.empty())
            row.resize(1);
        return row;
    }

    // A left cell waits in pendingLeft for the next field shown: a right one joins its lines, so 3
    // lines beside 1 make 3, while a full or another left one sends it out alone first.
    const qreal half = contentWidth_ / 2;
    std::vector<Line> pendingLeft;
    bool havePending = false;
    auto flush = [&] {
        if (havePending)
            out.insert(out.end(), pendingLeft.begin(), pendingLeft.end());
        pendingLeft.clear();
        havePending = false;
    };
    for (const TemplateField& f : t_.fields) {
        const QString text = f.text(record, run_.printed);
        // Skipped before the switch, so a hidden right field leaves the left cell waiting for the
        // next one.
        if (f.hideEmpty && text.isEmpty())
            continue;
        const QString label = f.label.isNull() ? QStringLiteral("") : f.label;
        switch (f.place) {
        case TemplateField::Place::Full: {
            flush();
            std::vector<Line> row;
            addCell(row, margin_, contentWidth_, label, text, f);
            out.insert(out.end(), row.begin(), row.end());
            break;
        }
        case TemplateField::Place::Left:
            flush();
            addCell(pendingLeft, margin_, half - 6, label, text, f);
            havePending = true;
            break;
        case TemplateField::Place::Right: {
            std::vector<Line> row = std::move(pendingLeft);
            pendingLeft.clear();
            havePending = false;
            addCell(row, margin_ + half, half, label, text, f);
            out.insert(out.end(), row.begin(), row.end());
            break;
        }
        }
    }
    flush();
    if (out.empty())
        out.resize(1);
    return out;
}

// The reference holds only until a call for another index.
const std::vector<ReportLayout::Line>& ReportLayout::blockAt(qsizetype index)
{
    if (index != keptIndex_) {
        // Cleared first, so a fetch that throws leaves no index claiming the old lines.
        keptIndex_ = -1;
        kept_ = block(run_.source.fetchAt(index));
        keptIndex_ = index;
    }
    return kept_;
}

void ReportLayout::measure(const ReportProgress& progress)
{
    starts_.clear();
    // The first page exists before any record, so a report with none still has one page.
    starts_.push_back({0, 0});
    qreal y = bodyTop_;
    const qsizetype n = static_cast<qsizetype>(run_.records.size());
    for (qsizetype i = 0; i < n; ++i) {
        ReportStep(progress, ReportPhase::LayingOut, i, n);
        const int lines = static_cast<int>(blockAt(i).size());
        const qreal h = lines * line_;
        // A break on a page that begins with this very record would leave that page empty.
        const bool pageEmpty = starts_.back().record == i && starts_.back().line == 0;
        if (y + h > bodyBottom_ && !pageEmpty && h <= bodyBottom_ - bodyTop_) {
            // A block that fits on a page is kept together.
            starts_.push_back({i, 0});
            y = bodyTop_;
        }
        // A block taller than the body starts where it is and is split: with room for 10 lines and
        // 7 used, 12 lines go 3 here and 9 on the next page.
        for (int l = 0; l < lines; ++l) {
            // The 0.01 absorbs rounding from adding up line heights; the second test keeps one
            // position from starting two pages.
            if (y + line_ > bodyBottom_ + 0.01 && !(starts_.back().record == i && starts_.back().line == l)) {
                starts_.push_back({i, l});
                y = bodyTop_;
            }
            y += line_;
        }
        y += blockGap_;
    }
    ReportStep(progress, ReportPhase::LayingOut, n, n);
}

void ReportLayout::drawLine(PageCanvas& c, const Line& line, qreal top)
{
    const qreal base = top + measure_.ascent();
    for (const Piece& piece : line)
        c.text(piece.bold ? bold_ : font_, piece.x, base, piece.text);
}

void ReportLayout::paintFrame(PageCanvas& p, int index)
{
    const qreal right = page_.width() - margin_;
    const qreal titleW = measureTitle_.width(t_.title);
    p.text(title_, margin_ + (contentWidth_ - titleW) / 2, margin_ + measureTitle_.ascent(), t_.title);
    const qreal infoTop = margin_ + measureTitle_.lineSpacing() + line_ * 0.2;
    p.text(font_, margin_, infoTop + measure_.ascent(), run_.familyFileName);
    const QString printed = QStringLiteral("Printed %1").arg(datetest::display(run_.printed));
    p.text(font_, right - measure_.width(printed), infoTop + measure_.ascent(), printed);
    qreal ruleY = infoTop + line_ * 1.15;
    p.line(margin_, ruleY, right, ruleY, 0.6);
    if (t_.layout == ReportTemplate::Layout::Table) {
        const qreal headTop = ruleY + line_ * 0.25;
        Line head;
        for (size_t i = 0; i < columnX_.size(); ++i) {
            const TemplateField& f = t_.fields[static_cast<qsizetype>(i)];
            qreal x = columnX_[i];
            // The 3 is the padding block() takes off a cell, so the heading ends where the values
            // below it do.
            if (f.align == TemplateField::Align::Right)
                x += columnWidth_[i] - 3 - measureBold_.width(f.label);
            head.push_back({x, f.label, true});
        }
        drawLine(p, head, headTop);
        ruleY = headTop + line_ * 1.05;
        p.line(margin_, ruleY, right, ruleY, 0.6);
    }
    // The closing brace keeps {page} from matching inside {pages}, so the order of the
    // replacements does not matter.
    const QString footer = QString(t_.footer)
                               .replace(QStringLiteral("{page}"), QString::number(index + 1))
                               .replace(QStringLiteral("{pages}"), QString::number(pageCount()));
    p.text(font_, margin_ + (contentWidth_ - measure_.width(footer)) / 2, page_.height() - margin_ - line_ + measure_.ascent(), footer);
}

void ReportLayout::paintPage(QPainter& painter, int index)
{
    painter.save();
    painter.setPen(Qt::black);
    PainterCanvas canvas(painter);
    paintPage(canvas, index);
    painter.restore();
}

void ReportLayout::paintPage(PageCanvas& p, int index)
{
    if (starts_.empty())
        measure();
    index = std::clamp(index, 0, pageCount() - 1);
    paintFrame(p, index);

    const qsizetype n = static_cast<qsizetype>(run_.records.size());
    if (n == 0) {
        drawLine(p, Line{{margin_, t_.emptyText, false}}, bodyTop_);
        return;
    }
    const Position end = index + 1 < pageCount() ? starts_[static_cast<size_t>(index) + 1] : Position{n, 0};
    Position at = starts_[static_cast<size_t>(index)];
    qreal y = bodyTop_;
    while (at < end) {
        const std::vector<Line>& lines = blockAt(at.record);
        for (int l = at.line; l < static_cast<int>(lines.size()) && Position{at.record, l} < end; ++l) {
            drawLine(p, lines[static_cast<size_t>(l)], y);
            y += line_;
        }
        y += blockGap_;
        at = {at.record + 1, 0};
    }
}
