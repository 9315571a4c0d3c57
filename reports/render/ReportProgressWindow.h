#pragma once
// The progress window of a long report: what it is doing, how far it got, and a Cancel
// button that stops it. It comes up once the work has run for a moment (short reports
// never show it) and then keeps the program answering: the report's steps hand it the
// events every few hundredths of a second, so a press of Cancel stops the report at once.
#include "reports/engine/ReportProgress.h"

#include <QElapsedTimer>
#include <QPointer>

#include <functional>

class QProgressDialog;
class QWidget;

class ReportProgressWindow {
public:
    explicit ReportProgressWindow(QWidget* parent);
    ~ReportProgressWindow();
    ReportProgressWindow(const ReportProgressWindow&) = delete;
    ReportProgressWindow& operator=(const ReportProgressWindow&) = delete;

    // A ReportProgress: false once the user has pressed Cancel (or Escape, or closed the
    // window). Cheap between two updates of the window.
    bool step(ReportPhase phase, qsizetype done, qsizetype total);
    ReportProgress callback()
    {
        return [this](ReportPhase phase, qsizetype done, qsizetype total) { return step(phase, done, total); };
    }

private:
    void create();

    QPointer<QWidget> parent_;
    QPointer<QProgressDialog> dialog_;
    QElapsedTimer clock_;
    qint64 lastUpdate_ = 0;
    bool cancelled_ = false;
    bool haveWindows_;
};

namespace reportprogress_test {
// While set, the window comes up at the first step instead of after a moment, hands out
// the events at every step and then hands itself to `watch`, so that a test can press
// Cancel in exactly the step it waits for whatever the speed or load of the machine: a
// timer of the test's own may be passed over in any one round of events. Empty: off.
void everyStep(std::function<void(QProgressDialog&)> watch);
} // namespace reportprogress_test
