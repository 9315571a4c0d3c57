#include "chart/ChartOutput.h"

#include "chart/ChartLayout.h"
#include "chart/ChartModel.h"
#include "chart/ChartPainter.h"
#include "platform/core/WholeFile.h"

#include <QBuffer>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>
#include <algorithm>
#include <memory>

namespace {

QPageSize chartPageSize()
{
    return QPageSize(QSizeF(double(chart::CanvasTwips.width()) / chart::TwipsPerInch,
                            double(chart::CanvasTwips.height()) / chart::TwipsPerInch),
                     QPageSize::Inch, QStringLiteral("Kin Chart"), QPageSize::ExactMatch);
}

constexpr const char kTitleStandIn[] = "LinearyChartTitleStandIn";

// The characters XML cannot hold even escaped (control characters other than tab and
// line breaks, U+FFFE and U+FFFF) as U+FFFD: a name may hold them, and one would make the
// whole file unreadable. In UTF-8 their bytes stand for nothing else.
QByteArray xmlCharactersOnly(const QByteArray& utf8)
{
    static const QByteArray replacement("\xEF\xBF\xBD");
    QByteArray out;
    out.reserve(utf8.size());
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        if (b < 0x20 && b != '\t' && b != '\n' && b != '\r') {
            out += replacement;
        } else if (b == 0xEF && i + 2 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) == 0xBF
                   && (static_cast<unsigned char>(utf8[i + 2]) & 0xFE) == 0xBE) {
            out += replacement;
            i += 2;
        } else {
            out += utf8[i];
        }
    }
    return out;
}

bool saved(const QByteArray& bytes, const QString& path, QString* why)
{
    QString error;
    if (!bytes.isEmpty() && wholefile::replace(path, bytes, error))
        return true;
    if (why)
        *why = error;
    return false;
}

} // namespace

namespace chartoutput {

QByteArray ChartPdf(const ChartModel& m, const QPalette& palette)
{
    QBuffer file;
    file.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&file);
        writer.setResolution(FileDpi);
        writer.setTitle(m.Label1);
        writer.setCreator(QStringLiteral("Lineary"));
        writer.setPageLayout(QPageLayout(chartPageSize(), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        QPainter p;
        if (!p.begin(&writer))
            return {};
        ChartPainter::paint(p, m, ChartPainter::scaleForDpi(FileDpi), palette);
        if (!p.end())
            return {};
    }
    return file.data();
}

QByteArray ChartPng(const ChartModel& m, const QPalette& palette)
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
    QBuffer file;
    file.open(QIODevice::WriteOnly);
    if (!image.save(&file, "PNG"))
        return {};
    return file.data();
}

QByteArray ChartSvg(const ChartModel& m, const QPalette& palette)
{
    // Vector output at the screen's design size, so a viewer shows it as large as the window.
    constexpr int dpi = 96;
    const double scale = ChartPainter::scaleForDpi(dpi);
    const QSize size = ChartPainter::deviceSize(scale);
    QBuffer file;
    file.open(QIODevice::WriteOnly);
    QSvgGenerator svg;
    svg.setOutputDevice(&file);
    svg.setResolution(dpi);
    svg.setSize(size);
    svg.setViewBox(QRect(QPoint(0, 0), size));
    // The generator writes the title as it gets it, so a name would become markup (a
    // script, a picture fetched from anywhere): the title goes in escaped, in place of a
    // stand-in it writes.
    svg.setTitle(QLatin1String(kTitleStandIn));
    QPainter p;
    if (!p.begin(&svg))
        return {};
    ChartPainter::paint(p, m, scale, palette);
    if (!p.end())
        return {};
    QByteArray bytes = file.data();
    const QByteArray standIn = QByteArray("<title>") + kTitleStandIn + "</title>";
    const qsizetype at = bytes.indexOf(standIn);
    if (at < 0)
        return {};
    bytes.replace(at, standIn.size(), "<title>" + m.Label1.toHtmlEscaped().toUtf8() + "</title>");
    return xmlCharactersOnly(bytes);
}

bool SaveChartPdf(const ChartModel& m, const QPalette& palette, const QString& path, QString* why)
{
    return saved(ChartPdf(m, palette), path, why);
}

bool SaveChartPng(const ChartModel& m, const QPalette& palette, const QString& path, QString* why)
{
    return saved(ChartPng(m, palette), path, why);
}

bool SaveChartSvg(const ChartModel& m, const QPalette& palette, const QString& path, QString* why)
{
    return saved(ChartSvg(m, palette), path, why);
}

} // namespace chartoutput
