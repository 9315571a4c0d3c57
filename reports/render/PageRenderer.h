#pragma once
// The renderer the report dialogs give their engine: preview window, printer or PDF.
#include "reports/engine/ReportEngine.h"

class QWidget;

std::unique_ptr<ReportRenderer> MakePageRenderer(QWidget* parent);
