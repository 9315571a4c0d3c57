#include "reports/render/ReportOutput.h"

#include "reports/engine/ReportError.h"
#include "reports/render/PdfWriter.h"
#include "reports/render/ReportLayout.h"

#include <QFileInfo>

namespace {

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
