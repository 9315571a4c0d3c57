#include "reports/render/ReportOutput.h"

#include "reports/engine/ReportError.h"
#include "reports/render/ReportLayout.h"

#include <QFile>
#include <QPainter>
#include <QPrinter>
#include <algorithm>

// Printing needs Qt's print support, which brings the widgets with it: it stays out of the
// painting library the command line links.
namespace {

void paintAll(ReportLayout& layout, QPagedPaintDevice& device, QPainter& p, int from, int to, const ReportProgress& progress)
{
    const qreal scale = device.logicalDpiY() / 72.0;
    for (int i = from; i <= to; ++i) {
        ReportStep(progress, ReportPhase::Printing, i - from, to - from + 1);
        if (i > from)
            device.newPage();
        p.save();
        p.scale(scale, scale);
        layout.paintPage(p, i);
        p.restore();
    }
}

} // namespace

void PrintReport(ReportLayout& layout, QPrinter& printer, int from, int to, const ReportProgress& progress)
{
    const int last = layout.pageCount();
    const int first = from <= 0 ? 1 : std::min(from, last);
    const int end = to <= 0 ? last : std::clamp(to, first, last);
    printer.setFullPage(true);
    printer.setPageLayout(QPageLayout(layout.pageSize(), layout.orientation(), QMarginsF(0, 0, 0, 0)));
    QPainter p;
    if (!p.begin(&printer))
        throw ReportError(QStringLiteral("The printer \"%1\" cannot be used.").arg(printer.printerName()));
    try {
        paintAll(layout, printer, p, first - 1, end - 1, progress);
    } catch (...) {
        // Withdrawn where the printer can withdraw a job; otherwise it ends after the pages
        // sent, never in the middle of one. A print to a file leaves no file.
        if (!printer.abort())
            p.end();
        if (!printer.outputFileName().isEmpty())
            QFile::remove(printer.outputFileName());
        throw;
    }
    p.end();
}
