#pragma once
// The one drawing of the kin chart. The chart window, the printout and the saved
// PDF, PNG and SVG files all come from here, so they cannot disagree.
#include <QPalette>
#include <QSize>

class ChartModel;
class QFont;
class QPainter;

class ChartPainter {
public:
    // Paints the whole client area of the chart window (background, frame, lines, title,
    // legend and name boxes; never the Print button) with its top left at the painter's
    // origin, at `scale` device units per twip. `palette` gives the system colours.
    static void paint(QPainter& p, const ChartModel& m, double scale, const QPalette& palette);

    // The client area's size in device units at `scale`.
    static QSize deviceSize(double scale);

    // Device units per twip for a device of `dpi` dots per inch.
    static double scaleForDpi(double dpi);

    // The nearest faces this machine has to the chart's fonts, sized for `scale`.
    static QFont serifFont(double points, bool bold, double scale);
    static QFont sansFont(double points, double scale);
};
