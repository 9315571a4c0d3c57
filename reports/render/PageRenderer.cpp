/*
 * Shows, prints or saves a report according to the run's destination. Progress from outside and
 * from render()'s own steps goes through progress() to the same window, whose answer is passed
 * back to the caller. render() measures the layout first, then hands it to one of the three
 * outputs and returns its page count.
 */
#include "reports/render/PageRenderer.h"

#include "reports/engine/ReportError.h"
#include "reports/render/ReportLayout.h"
#include "reports/render/ReportOutput.h"
#include "reports/render/ReportProgressWindow.h"
#include "reports/render/frmReportPreview.h"

#include <QPointer>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

class PageRenderer : public ReportRenderer {
public:
    explicit PageRenderer(QWidget* parent) : parent_(parent) {}

    // From the reading of the family to the last page, one progress window with Cancel.
    bool progress(ReportPhase phase, qsizetype done, qsizetype total) override
    {
        // Created at the first step, and again if a step follows a reset.
        if (!window_)
            window_ = std::make_unique<ReportProgressWindow>(parent_);
        return window_->step(phase, done, total);
    }

    void runEnded() override { window_.reset(); }

    int render(const ReportRun& run) override
    {
        const ReportProgress progress = [this](ReportPhase phase, qsizetype done, qsizetype total) {
            return this->progress(phase, done, total);
        };
        ReportLayout layout(run);
        layout.measure(progress);
        if (run.destination == ReportEngine::ToFile) {
            WriteReportPdf(layout, run.outputFile, run.layout.title, progress);
            return layout.pageCount();
        }
        if (run.destination == ReportEngine::ToPrinter) {
            // Checked before the QPrinter is built, so that a computer without a printer gives a
            // readable error.
            if (QPrinterInfo::defaultPrinter().isNull())
                throw ReportError(QStringLiteral("No printer is set up on this computer."));
            QPrinter printer(QPrinterInfo::defaultPrinter(), QPrinter::HighResolution);
            printer.setDocName(run.layout.title.isEmpty() ? QStringLiteral("Report") : run.layout.title);
            PrintReport(layout, printer, 0, 0, progress);
            return layout.pageCount();
        }
        // exec() blocks until the preview is closed, so the progress window has to go first.
        window_.reset();
        frmReportPreview preview(layout, run.layout.title, parent_);
        preview.exec();
        return layout.pageCount();
    }

private:
    // Becomes null if the widget is destroyed first, so a window made later never gets a dangling
    // parent.
    QPointer<QWidget> parent_;
    std::unique_ptr<ReportProgressWindow> window_;
};

} // namespace

std::unique_ptr<ReportRenderer> MakePageRenderer(QWidget* parent) { return std::make_unique<PageRenderer>(parent); }
