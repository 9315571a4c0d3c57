#pragma once
// Resolving the chart's colour values (chart/ChartColourValues.h) when painting.
#include "chart/ChartColourValues.h"

#include <QColor>

class QPalette;

namespace chartcolour {

// The colour a value stands for: fixed colours by their bytes, system colours by the
// nearest role of `palette` (see the table in ChartColours.cpp).
QColor resolve(quint32 value, const QPalette& palette);

} // namespace chartcolour
