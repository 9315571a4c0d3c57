#pragma once
// Sending laid-out pages somewhere: a PDF file or a printer.
#include <QString>
#include <functional>

class QPrinter;
class ReportLayout;

using PageProgress = std::function<void(int done, int total)>;

// Writes every page to a PDF at `path`. Throws ReportError when the file cannot be written.
void WriteReportPdf(ReportLayout& layout, const QString& path, const QString& title, const PageProgress& progress = {});
// The same for a file of the user's: written beside it and put in its place only when
// complete, so that a failure or a crash leaves a file that was there as it was.
void SaveReportPdf(ReportLayout& layout, const QString& path, const QString& title, const PageProgress& progress = {});
// Prints pages `from` to `to` (1-based, inclusive; 0 and 0 for all) on a printer set up by
// the caller. Throws ReportError when the printer cannot be used.
void PrintReport(ReportLayout& layout, QPrinter& printer, int from = 0, int to = 0, const PageProgress& progress = {});
