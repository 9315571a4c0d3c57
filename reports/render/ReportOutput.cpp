#include "reports/render/ReportOutput.h"

#include "reports/engine/ReportError.h"
#include "reports/render/PdfWriter.h"
#include "reports/render/ReportLayout.h"

#include <QFileInfo>
#include <QPainter>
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

void writePdf(ReportLayout& layout, PdfWriter& pdf, const PageProgress& progress)
{
    const int pages = layout.pageCount();
    for (int i = 0; i < pages; ++i) {
        if (progress && i % 50 == 0)
            progress(i, pages);
        pdf.beginPage();
        layout.paintPage(pdf, i);
        pdf.endPage();
    }
    pdf.finish();
}

} // namespace

void WriteReportPdf(ReportLayout& layout, const QString& path, const QString& title, const PageProgress& progress)
{
    PdfWriter pdf(path, layout.pagePoints(), title, PdfWriter::Target::InPlace);
    writePdf(layout, pdf, progress);
}

void SaveReportPdf(ReportLayout& layout, const QString& path, const QString& title, const PageProgress& progress)
{
    PdfWriter pdf(path, layout.pagePoints(), title, PdfWriter::Target::Whole);
    writePdf(layout, pdf, progress);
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
