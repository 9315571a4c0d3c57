#include "chart/ChartOutput.h"

#include "chart/ChartModel.h"
#include "chart/ChartPainter.h"

#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>
#include <memory>

// Printing needs Qt's print support, which brings the widgets with it: it stays out of the
// painting library the command line links.
namespace {

QString& pdfRoute()
{
    static QString path;
    return path;
}

} // namespace

namespace chartoutput {

bool PrintChart(const ChartModel& m, const QPalette& palette)
{
    std::unique_ptr<QPrinter> printer;
    if (!pdfRoute().isEmpty()) {
        printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdfRoute());
    } else {
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        if (info.isNull())
            return false;
        printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    }
    printer->setDocName(QStringLiteral("Kin Chart"));
    QPainter p;
    if (!p.begin(printer.get()))
        return false;
    // The chart at its own size, from the top left of the printable area; shrunk to fit
    // only on paper too small for it.
    const QRect area = printer->pageLayout().paintRectPixels(printer->resolution());
    double scale = ChartPainter::scaleForDpi(printer->resolution());
    const QSize natural = ChartPainter::deviceSize(scale);
    if (natural.width() > area.width() || natural.height() > area.height())
        scale *= std::min(double(area.width()) / natural.width(), double(area.height()) / natural.height());
    ChartPainter::paint(p, m, scale, palette);
    const bool ended = p.end();
    return ended && printer->printerState() != QPrinter::Error && printer->printerState() != QPrinter::Aborted;
}

} // namespace chartoutput

namespace chartprint_test {
void routeToPdf(const QString& path) { pdfRoute() = path; }
} // namespace chartprint_test
