/*
 * Lays out a report and writes it as a PDF without reporting progress: render() refuses
 * destinations other than a file, measures with an empty callback, writes the pages and returns
 * their count.
 */
#include "reports/render/PdfFileRenderer.h"

#include "reports/engine/ReportError.h"
#include "reports/render/ReportLayout.h"
#include "reports/render/ReportOutput.h"

namespace {

class PdfFileRenderer : public ReportRenderer {
public:
    int render(const ReportRun& run) override
    {
        if (run.destination != ReportEngine::ToFile)
            throw ReportError(QStringLiteral("This report can only be written to a file."));
        ReportLayout layout(run);
        layout.measure({});
        WriteReportPdf(layout, run.outputFile, run.layout.title);
        return layout.pageCount();
    }
};

} // namespace

std::unique_ptr<ReportRenderer> MakePdfFileRenderer() { return std::make_unique<PdfFileRenderer>(); }
