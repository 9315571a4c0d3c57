#pragma once
// The pages of one report. Pages are laid out as the records stream by: a first pass only
// measures, fixing where each page starts (so that every page can say "page n of m"),
// and a page is painted by fetching and setting just its own records again.
#include "reports/engine/ReportEngine.h"
#include "reports/engine/ReportProgress.h"
#include "reports/render/TextMeasure.h"

#include <QPageLayout>
#include <QPageSize>
#include <QSizeF>
#include <functional>
#include <vector>

class PageCanvas;
class QPainter;

class ReportLayout {
public:
    explicit ReportLayout(const ReportRun& run);

    // The first pass, telling `progress` how far it got (ReportPhase::LayingOut); throws
    // ReportError::cancelled() when it says stop.
    void measure(const ReportProgress& progress = {});
    int pageCount() const { return static_cast<int>(starts_.size()); }

    QPageSize pageSize() const;
    QPageLayout::Orientation orientation() const;
    QSizeF pagePoints() const { return page_; }
    // The family file the report reads.
    QString dataFile() const;

    // Paints page `index` (0-based) on a canvas whose units are points.
    void paintPage(PageCanvas& canvas, int index);
    // The same through a painter, whose units must be points from the page's top left
    // corner: scale it by the device's resolution / 72 first.
    void paintPage(QPainter& painter, int index);

private:
    struct Piece {
        qreal x;
        QString text;
        bool bold;
    };
    using Line = std::vector<Piece>;
    struct Position {
        qsizetype record;
        int line;
        bool operator<(const Position& o) const { return record < o.record || (record == o.record && line < o.line); }
    };

    std::vector<Line> block(const ReportRecord& record) const;
    // The block of record `index` of the report. The last one is kept: a record that runs
    // over many pages is fetched and broken into lines once, not again for each page.
    const std::vector<Line>& blockAt(qsizetype index);
    void addCell(std::vector<Line>& lines, qreal x, qreal width, const QString& label, const QString& text,
                 const TemplateField& field) const;
    void paintFrame(PageCanvas& c, int index);
    void drawLine(PageCanvas& c, const Line& line, qreal top);

    const ReportRun& run_;
    const ReportTemplate& t_;
    QSizeF page_;
    qreal margin_, contentWidth_, labelWidth_;
    QFont font_, bold_, title_;
    TextMeasure measure_, measureBold_, measureTitle_;
    qreal line_, bodyTop_, bodyBottom_, blockGap_;
    std::vector<qreal> columnX_, columnWidth_;
    std::vector<Position> starts_;
    qsizetype keptIndex_ = -1;
    std::vector<Line> kept_;
};
