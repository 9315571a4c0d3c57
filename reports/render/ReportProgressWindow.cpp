#include "reports/render/ReportProgressWindow.h"

#include <QApplication>
#include <QProgressDialog>

namespace {

// Work shorter than this shows no window at all.
constexpr qint64 kShowAfterMs = 500;
// How often the window is brought up to date and the events handled: often enough that
// Cancel answers at once, seldom enough to cost nothing next to the report.
constexpr qint64 kUpdateEveryMs = 25;
constexpr int kScale = 1000;

std::function<void(QProgressDialog&)> g_everyStep;

QString labelOf(ReportPhase phase, qsizetype done, qsizetype total)
{
    switch (phase) {
    case ReportPhase::Reading:
        return QStringLiteral("Reading the family...");
    case ReportPhase::Sorting:
        return QStringLiteral("Sorting the records...");
    case ReportPhase::LayingOut:
        return QStringLiteral("Laying out the report...");
    case ReportPhase::Writing:
        return QStringLiteral("Writing page %1 of %2...").arg(done + 1).arg(total);
    case ReportPhase::Printing:
        return QStringLiteral("Printing page %1 of %2...").arg(done + 1).arg(total);
    }
    return QString();
}

} // namespace

namespace reportprogress_test {
void everyStep(std::function<void(QProgressDialog&)> watch) { g_everyStep = std::move(watch); }
} // namespace reportprogress_test

ReportProgressWindow::ReportProgressWindow(QWidget* parent)
    : parent_(parent),
      haveWindows_(qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr)
{
    clock_.start();
}

ReportProgressWindow::~ReportProgressWindow() { delete dialog_; }

void ReportProgressWindow::create()
{
    dialog_ = new QProgressDialog(QString(), QStringLiteral("&Cancel"), 0, kScale, parent_);
    dialog_->setObjectName(QStringLiteral("frmReportProgress"));
    dialog_->setWindowTitle(QStringLiteral("Lineary"));
    dialog_->setWindowModality(Qt::ApplicationModal);
    // Shown and hidden here, not by the dialog's own guess from the first values.
    dialog_->setMinimumDuration(0);
    dialog_->setAutoReset(false);
    dialog_->setAutoClose(false);
    // Cancel and the close box end in canceled(), Escape in rejected().
    QObject::connect(dialog_, &QProgressDialog::canceled, dialog_, [this] { cancelled_ = true; });
    QObject::connect(dialog_, &QDialog::rejected, dialog_, [this] { cancelled_ = true; });
}

bool ReportProgressWindow::step(ReportPhase phase, qsizetype done, qsizetype total)
{
    if (cancelled_ || !haveWindows_)
        return !cancelled_;
    const qint64 now = clock_.elapsed();
    if (!dialog_) {
        if (now < kShowAfterMs && !g_everyStep)
            return true;
        create();
    } else if (now - lastUpdate_ < kUpdateEveryMs && !g_everyStep) {
        return true;
    }
    lastUpdate_ = now;
    const QString label = labelOf(phase, done, total);
    if (dialog_->labelText() != label)
        dialog_->setLabelText(label);
    if (total > 0) {
        if (dialog_->maximum() != kScale)
            dialog_->setRange(0, kScale);
        dialog_->setValue(static_cast<int>(std::min(done, total) * kScale / total));
    } else if (dialog_->maximum() != 0) {
        dialog_->setRange(0, 0); // no count: the bar only shows that work goes on
    }
    if (!dialog_->isVisible())
        dialog_->show();
    QCoreApplication::processEvents();
    if (g_everyStep && dialog_)
        g_everyStep(*dialog_);
    return !cancelled_;
}
