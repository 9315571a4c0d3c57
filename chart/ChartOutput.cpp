#include "chart/ChartOutput.h"

#include "chart/ChartLayout.h"
#include "chart/ChartModel.h"
#include "chart/ChartPainter.h"

#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSvgGenerator>
#include <algorithm>
#include <memory>

namespace {

QString& pdfRoute()
{
    static QString path;
    return path;
}

QPageSize chartPageSize()
{
    return QPageSize(QSizeF(double(chart::CanvasTwips.width()) / chart::TwipsPerInch,
                            double(chart::CanvasTwips.height()) / chart::TwipsPerInch),
                     QPageSize::Inch, QStringLiteral("Kin Chart"), QPageSize::ExactMatch);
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

bool SaveChartPdf(const ChartModel& m, const QPalette& palette, const QString& path)
{
    QPdfWriter writer(path);
    writer.setResolution(FileDpi);
    writer.setTitle(m.Label1);
    writer.setCreator(QStringLiteral("Lineary"));
    writer.setPageLayout(QPageLayout(chartPageSize(), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    QPainter p;
    if (!p.begin(&writer))
        return false;
    ChartPainter::paint(p, m, ChartPainter::scaleForDpi(FileDpi), palette);
    return p.end();
}

bool SaveChartPng(const ChartModel& m, const QPalette& palette, const QString& path)
{
    const double scale = ChartPainter::scaleForDpi(FileDpi);
    QImage image(ChartPainter::deviceSize(scale), QImage::Format_RGB32);
    const int dotsPerMeter = static_cast<int>(FileDpi / 0.0254 + 0.5);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    {
        QPainter p(&image);
        ChartPainter::paint(p, m, scale, palette);
    }
    return image.save(path, "PNG");
}

bool SaveChartSvg(const ChartModel& m, const QPalette& palette, const QString& path)
{
    // Vector output at the screen's design size, so a viewer shows it as large as the window.
    constexpr int dpi = 96;
    const double scale = ChartPainter::scaleForDpi(dpi);
    const QSize size = ChartPainter::deviceSize(scale);
    QSvgGenerator svg;
    svg.setFileName(path);
    svg.setResolution(dpi);
    svg.setSize(size);
    svg.setViewBox(QRect(QPoint(0, 0), size));
    svg.setTitle(m.Label1);
    QPainter p;
    if (!p.begin(&svg))
        return false;
    ChartPainter::paint(p, m, scale, palette);
    return p.end();
}

} // namespace chartoutput

namespace chartprint_test {
void routeToPdf(const QString& path) { pdfRoute() = path; }
} // namespace chartprint_test
