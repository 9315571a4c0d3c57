#pragma once
// Sending laid-out pages somewhere: a PDF file or a printer.
#include "reports/engine/ReportProgress.h"

#include <QString>

class QPrinter;
class ReportLayout;

// Each tells `progress` of every page (ReportPhase::Writing or Printing) and stops with
// ReportError::cancelled() when it says stop.

// Writes every page to a PDF at `path`. Throws ReportError when the file cannot be written;
// a PDF stopped on the way, by a failure or a cancel, is removed.
void WriteReportPdf(ReportLayout& layout, const QString& path, const QString& title, const ReportProgress& progress = {});
// The same for a file of the user's: written beside it and put in its place only when
// complete, so that a failure, a cancel or a crash leaves a file that was there as it was.
void SaveReportPdf(ReportLayout& layout, const QString& path, const QString& title, const ReportProgress& progress = {});
// Prints pages `from` to `to` (1-based, inclusive; 0 and 0 for all) on a printer set up by
// the caller. Throws ReportError when the printer cannot be used. A cancel ends the job
// with the pages sent so far (the printer's own abort where it has one); a print to a file
// leaves no file.
void PrintReport(ReportLayout& layout, QPrinter& printer, int from = 0, int to = 0, const ReportProgress& progress = {});
