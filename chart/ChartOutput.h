#pragma once
// The chart on paper and in files, drawn by ChartPainter at print resolution.
#include <QByteArray>
#include <QPalette>
#include <QString>

class ChartModel;

namespace chartoutput {

// Resolution of the PDF and PNG files.
inline constexpr int FileDpi = 300;

// One page on the default printer, no dialog; false when there is no default printer or
// the printer refused the page.
bool PrintChart(const ChartModel& m, const QPalette& palette);

// Each gives the chart as drawn, as the whole of one file; empty when it could not be drawn.
QByteArray ChartPdf(const ChartModel& m, const QPalette& palette);
QByteArray ChartPng(const ChartModel& m, const QPalette& palette);
QByteArray ChartSvg(const ChartModel& m, const QPalette& palette);

// Each writes the chart as drawn to `path`, whole or not at all; false when the file could
// not be written, with the system's reason in `why` when it has one.
bool SaveChartPdf(const ChartModel& m, const QPalette& palette, const QString& path, QString* why = nullptr);
bool SaveChartPng(const ChartModel& m, const QPalette& palette, const QString& path, QString* why = nullptr);
bool SaveChartSvg(const ChartModel& m, const QPalette& palette, const QString& path, QString* why = nullptr);

} // namespace chartoutput

namespace chartprint_test {

// Sends the printout to a PDF file instead of the default printer; an empty path
// goes back to the default printer.
void routeToPdf(const QString& path);

} // namespace chartprint_test
