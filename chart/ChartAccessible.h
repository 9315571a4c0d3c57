#pragma once
// The chart's name boxes are painted, not widgets; these interfaces let screen readers
// and GUI robots see each box with its place in the family, its name and its tooltip.
#include "chart/ChartLayout.h"

class ChartView;

// Registers the accessibility factory for ChartView (once per process).
void InstallChartAccessibility();
// Tells assistive technology that the keyboard moved to box `id` of `view`.
void NotifyChartFocus(ChartView* view, chart::BoxId id);
