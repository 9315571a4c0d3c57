/*
 * Drives a modal dialog from the callback that is handed out. The first call makes the dialog with
 * that call's total as its maximum; each call then refreshes it when due and answers whether to go
 * on. Dialog and timer live in one Shown, which copies of the callback share.
 */
#include "app/IndexBuildProgress.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <memory>

namespace {

struct Shown {
    std::unique_ptr<QProgressDialog> dialog;
    QElapsedTimer sinceEvents;
};

} // namespace

IndexProgress IndexBuildProgress(QWidget* parent)
{
    auto shown = std::make_shared<Shown>();
    return [shown, parent](int done, int total) {
        if (!shown->dialog) {
            auto d = std::make_unique<QProgressDialog>(QStringLiteral("Building the lookup indexes of this family file..."),
                                                       QStringLiteral("Cancel"), 0, total, parent);
            d->setWindowTitle(QStringLiteral("Lineary"));
            d->setAccessibleName(QStringLiteral("Building the lookup indexes"));
            d->setWindowModality(Qt::ApplicationModal);
            d->setAutoClose(false);
            d->setAutoReset(false);
            d->setMinimumDuration(0);
            d->show();
            shown->dialog = std::move(d);
            shown->sinceEvents.start();
        }
        // A new dialog's value is -1, so even a first call with 0 done refreshes. With done stuck
        // at 3, a call after 10 ms is skipped, one after 30 ms handles events and so can notice
        // Cancel.
        QProgressDialog& d = *shown->dialog;
        // The engine calls in often; the window is kept alive a few dozen times a second.
        if (d.value() != done || shown->sinceEvents.elapsed() >= 30) {
            d.setValue(done);
            QCoreApplication::processEvents();
            shown->sinceEvents.restart();
        }
        return !d.wasCanceled();
    };
}
