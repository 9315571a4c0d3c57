/*
 * Paints a laid-out report page by page into a PdfWriter; the two entry points differ in where the
 * file grows and who clears up after a failure.
 */
#include "reports/render/ReportOutput.h"

#include "reports/engine/ReportError.h"
#include "reports/render/PdfWriter.h"
#include "reports/render/ReportLayout.h"

#include <QFile>
#include <QFileInfo>

namespace {

// The layout must have been measured: before that pageCount() is 0 and no page is painted.
void writePdf(ReportLayout& layout, PdfWriter& pdf, const ReportProgress& progress)
{
    const int pages = layout.pageCount();
    for (int i = 0; i < pages; ++i) {
        ReportStep(progress, ReportPhase::Writing, i, pages);
        pdf.beginPage();
        layout.paintPage(pdf, i);
        pdf.endPage();
    }
    pdf.finish();
}

} // namespace

void WriteReportPdf(ReportLayout& layout, const QString& path, const QString& title, const ReportProgress& progress)
{
    // Made outside the try, so that a file that cannot be made is not removed.
    PdfWriter pdf(path, layout.pagePoints(), title, PdfWriter::Target::InPlace);
    try {
        writePdf(layout, pdf, progress);
    } catch (...) {
        // Half a report is no report: nothing is left where it was going.
        QFile::remove(path);
        throw;
    }
}

void SaveReportPdf(ReportLayout& layout, const QString& path, const QString& title, const ReportProgress& progress)
{
    PdfWriter pdf(path, layout.pagePoints(), title, PdfWriter::Target::Whole);
    writePdf(layout, pdf, progress);
}
