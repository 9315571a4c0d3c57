#include "chart/ChartPainter.h"

#include "chart/ChartColours.h"
#include "chart/ChartLayout.h"
#include "chart/ChartModel.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QStringList>
#include <algorithm>

using chart::toDevice;

namespace {

constexpr double BoxPoints = 6.75;
constexpr double CentrePoints = 9.75;
constexpr double TitlePoints = 13.5;
constexpr double LegendPoints = 8.25;

// One design pixel in device units: line widths and box edges scale with the device, so
// a printout at 1200 dpi has lines as heavy as the screen's.
int unitFor(double scale) { return std::max(1, static_cast<int>(chart::TwipsPerPixel * scale + 0.5)); }

QFont sizedFont(const QStringList& families, QFont::StyleHint hint, double points, double scale)
{
    QFont f;
    f.setFamilies(families);
    f.setStyleHint(hint, QFont::PreferQuality);
    // Points to twips (20 a point), then to device units: a pixel size keeps the text the
    // same size relative to the boxes on every device.
    f.setPixelSize(std::max(1, static_cast<int>(points * 20.0 * scale + 0.5)));
    return f;
}

// The sunken two-pixel edge of a text box.
void sunkenEdge(QPainter& p, const QRect& r, int u, const QPalette& pal)
{
    auto edge = [&](const QRect& e, const QColor& topLeft, const QColor& bottomRight) {
        p.fillRect(QRect(e.left(), e.top(), e.width(), u), topLeft);
        p.fillRect(QRect(e.left(), e.top(), u, e.height()), topLeft);
        p.fillRect(QRect(e.left(), e.top() + e.height() - u, e.width(), u), bottomRight);
        p.fillRect(QRect(e.left() + e.width() - u, e.top(), u, e.height()), bottomRight);
    };
    edge(r, pal.color(QPalette::Active, QPalette::Dark), pal.color(QPalette::Active, QPalette::Light));
    edge(r.adjusted(u, u, -u, -u), pal.color(QPalette::Active, QPalette::Shadow),
         pal.color(QPalette::Active, QPalette::Midlight));
}

// Centred text that shows its beginning when it is wider than the box, as a text box does.
void boxText(QPainter& p, const QRect& inner, int u, const QString& text, const QFont& font, const QColor& colour)
{
    if (text.isEmpty())
        return;
    p.save();
    p.setClipRect(inner);
    p.setFont(font);
    p.setPen(colour);
    const QFontMetricsF fm(font, p.device());
    const QRect textRect = inner.adjusted(u, 0, -u, 0);
    const bool fits = fm.horizontalAdvance(text) <= textRect.width();
    p.drawText(textRect, Qt::TextSingleLine | Qt::AlignVCenter | (fits ? Qt::AlignHCenter : Qt::AlignLeft), text);
    p.restore();
}

void line(QPainter& p, const chart::LineLayout& l, double scale, int u, const QColor& colour)
{
    const int x1 = toDevice(l.x1, scale), y1 = toDevice(l.y1, scale);
    const int x2 = toDevice(l.x2, scale), y2 = toDevice(l.y2, scale);
    const bool vertical = x1 == x2;
    const int length = (vertical ? y2 - y1 : x2 - x1) + u; // through the end point, so corners close
    if (!l.dotted) {
        p.fillRect(vertical ? QRect(x1, y1, u, length) : QRect(x1, y1, length, u), colour);
        return;
    }
    for (int d = 0; d < length; d += 2 * u)
        p.fillRect(vertical ? QRect(x1, y1 + d, u, u) : QRect(x1 + d, y1, u, u), colour);
}

} // namespace

QFont ChartPainter::serifFont(double points, bool bold, double scale)
{
    QFont f = sizedFont({QStringLiteral("MS Serif"), QStringLiteral("Times New Roman"), QStringLiteral("Nimbus Roman"),
                         QStringLiteral("DejaVu Serif")},
                        QFont::Serif, points, scale);
    f.setBold(bold);
    return f;
}

QFont ChartPainter::sansFont(double points, double scale)
{
    return sizedFont({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Arial"),
                      QStringLiteral("Nimbus Sans"), QStringLiteral("DejaVu Sans")},
                     QFont::SansSerif, points, scale);
}

QSize ChartPainter::deviceSize(double scale)
{
    return QSize(toDevice(chart::CanvasTwips.width(), scale), toDevice(chart::CanvasTwips.height(), scale));
}

double ChartPainter::scaleForDpi(double dpi) { return dpi / chart::TwipsPerInch; }

void ChartPainter::paint(QPainter& p, const ChartModel& m, double scale, const QPalette& pal)
{
    using namespace chartcolour;
    const int u = unitFor(scale);
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, true);

    const QColor background = resolve(InactiveBorder, pal);
    p.fillRect(QRect(QPoint(0, 0), deviceSize(scale)), background);

    // The frame inverts what lies under it; under it is only the window's background, so
    // the inverse of that colour is drawn on every device, including those that cannot invert.
    const QColor frame(255 - background.red(), 255 - background.green(), 255 - background.blue());
    const QRect fr = toDevice(chart::FrameTwips, scale);
    p.fillRect(QRect(fr.left(), fr.top(), fr.width(), u), frame);
    p.fillRect(QRect(fr.left(), fr.top() + fr.height() - u, fr.width(), u), frame);
    p.fillRect(QRect(fr.left(), fr.top(), u, fr.height()), frame);
    p.fillRect(QRect(fr.left() + fr.width() - u, fr.top(), u, fr.height()), frame);

    const QColor lineColour = resolve(InactiveTitleBar, pal);
    for (const chart::LineLayout& l : chart::lineLayouts())
        line(p, l, scale, u, lineColour);

    // Title label.
    const QRect title = toDevice(chart::TitleTwips, scale);
    p.fillRect(title, resolve(Menu, pal));
    sunkenEdge(p, title, u, pal);
    boxText(p, title.adjusted(2 * u, 2 * u, -2 * u, -2 * u), u, m.Label1, sansFont(TitlePoints, scale),
            resolve(WindowText, pal));

    // Legend.
    for (const auto& [swatchTwips, colour] : {std::pair{chart::MaleSwatchTwips, Male}, std::pair{chart::FemaleSwatchTwips, Female}}) {
        const QRect s = toDevice(swatchTwips, scale);
        p.fillRect(s, resolve(colour, pal));
        sunkenEdge(p, s, u, pal);
    }
    p.setFont(sansFont(LegendPoints, scale));
    p.setPen(resolve(ButtonText, pal));
    p.drawText(toDevice(chart::MaleLabelTwips, scale), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
               QStringLiteral("Male"));
    p.drawText(toDevice(chart::FemaleLabelTwips, scale), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
               QStringLiteral("Female"));

    // Name boxes, over the lines.
    const QFont relativeFont = serifFont(BoxPoints, false, scale);
    const QFont centreFont = serifFont(CentrePoints, true, scale);
    for (const chart::BoxLayout& l : chart::boxLayouts()) {
        const ChartBox& b = m.box(l.id);
        const QRect r = toDevice(l.twips, scale);
        const QRect inner = r.adjusted(2 * u, 2 * u, -2 * u, -2 * u);
        p.fillRect(inner, resolve(b.BackColor, pal));
        sunkenEdge(p, r, u, pal);
        boxText(p, inner, u, b.Text, l.kind == chart::BoxKind::Centre ? centreFont : relativeFont,
                resolve(b.ForeColor, pal));
    }
    p.restore();
}
