#pragma once
// The renderer for reports that only go to a PDF file (the command line): no window, no
// printer, so it needs QtGui alone.
#include "reports/engine/ReportEngine.h"

std::unique_ptr<ReportRenderer> MakePdfFileRenderer();
