#include "reports/render/ReportOutput.h"

#include "reports/engine/ReportError.h"
#include "reports/render/ReportLayout.h"

#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

namespace {

void paintAll(ReportLayout& layout, QPagedPaintDevice& device, QPainter& p, int from, int to, const PageProgress& progress)
{
    const qreal scale = device.logicalDpiY() / 72.0;
    for (int i = from; i <= to; ++i) {
        if (i > from)
            device.newPage();
        if (progress)
            progress(i - from, to - from + 1);
        p.save();
        p.scale(scale, scale);
        layout.paintPage(p, i);
        p.restore();
    }
}

} // namespace

void WriteReportPdf(ReportLayout& layout, const QString& path, const QString& title, const PageProgress& progress)
{
    QPdfWriter pdf(path);
    pdf.setTitle(title);
    pdf.setCreator(QStringLiteral("Lineary"));
    pdf.setResolution(72);
    pdf.setPageLayout(QPageLayout(layout.pageSize(), layout.orientation(), QMarginsF(0, 0, 0, 0)));
    QPainter p;
    if (!p.begin(&pdf))
        throw ReportError(QStringLiteral("Cannot write the file \"%1\".").arg(QFileInfo(path).absoluteFilePath()));
    paintAll(layout, pdf, p, 0, layout.pageCount() - 1, progress);
    if (!p.end())
        throw ReportError(QStringLiteral("Cannot write the file \"%1\".").arg(QFileInfo(path).absoluteFilePath()));
}

void PrintReport(ReportLayout& layout, QPrinter& printer, int from, int to, const PageProgress& progress)
{
    const int last = layout.pageCount();
    const int first = from <= 0 ? 1 : std::min(from, last);
    const int end = to <= 0 ? last : std::clamp(to, first, last);
    printer.setFullPage(true);
    printer.setPageLayout(QPageLayout(layout.pageSize(), layout.orientation(), QMarginsF(0, 0, 0, 0)));
    QPainter p;
    if (!p.begin(&printer))
        throw ReportError(QStringLiteral("The printer \"%1\" cannot be used.").arg(printer.printerName()));
    paintAll(layout, printer, p, first - 1, end - 1, progress);
    p.end();
}
