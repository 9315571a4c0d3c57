#include "reports/render/PageRenderer.h"

#include "reports/engine/ReportError.h"
#include "reports/render/ReportLayout.h"
#include "reports/render/ReportOutput.h"
#include "reports/render/frmReportPreview.h"

#include <QApplication>
#include <QPointer>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressDialog>

namespace {

// Progress for long reports, only where there are windows to show it in.
class Progress {
public:
    Progress(QWidget* parent, qsizetype records)
    {
        if (records >= 2000 && qobject_cast<QApplication*>(QCoreApplication::instance())) {
            dialog_ = new QProgressDialog(QStringLiteral("Laying out the report..."), QString(), 0, 100, parent);
            dialog_->setWindowTitle(QStringLiteral("Lineary"));
            dialog_->setWindowModality(Qt::ApplicationModal);
            dialog_->setMinimumDuration(800);
            dialog_->setCancelButton(nullptr);
        }
    }
    ~Progress() { delete dialog_; }
    void step(const QString& label, qsizetype done, qsizetype total)
    {
        if (!dialog_ || total <= 0)
            return;
        dialog_->setLabelText(label);
        dialog_->setValue(static_cast<int>(done * 100 / total));
    }

private:
    QPointer<QProgressDialog> dialog_;
};

class PageRenderer : public ReportRenderer {
public:
    explicit PageRenderer(QWidget* parent) : parent_(parent) {}

    int render(const ReportRun& run) override
    {
        ReportLayout layout(run);
        {
            Progress progress(parent_, static_cast<qsizetype>(run.records.size()));
            layout.measure([&](qsizetype d, qsizetype t) { progress.step(QStringLiteral("Laying out the report..."), d, t); });
            if (run.destination == ReportEngine::ToFile) {
                WriteReportPdf(layout, run.outputFile, run.layout.title, [&](int d, int t) {
                    progress.step(QStringLiteral("Writing page %1 of %2...").arg(d + 1).arg(t), d, t);
                });
                return layout.pageCount();
            }
            if (run.destination == ReportEngine::ToPrinter) {
                if (QPrinterInfo::defaultPrinter().isNull())
                    throw ReportError(QStringLiteral("No printer is set up on this computer."));
                QPrinter printer(QPrinterInfo::defaultPrinter(), QPrinter::HighResolution);
                printer.setDocName(run.layout.title.isEmpty() ? QStringLiteral("Report") : run.layout.title);
                PrintReport(layout, printer, 0, 0, [&](int d, int t) {
                    progress.step(QStringLiteral("Printing page %1 of %2...").arg(d + 1).arg(t), d, t);
                });
                return layout.pageCount();
            }
        }
        frmReportPreview preview(layout, run.layout.title, parent_);
        preview.exec();
        return layout.pageCount();
    }

private:
    QPointer<QWidget> parent_;
};

} // namespace

std::unique_ptr<ReportRenderer> MakePageRenderer(QWidget* parent) { return std::make_unique<PageRenderer>(parent); }
