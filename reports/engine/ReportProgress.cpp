/*
 * Turns a callback's false into an exception, which unwinds the calling loops without return
 * codes.
 */
#include "reports/engine/ReportProgress.h"

#include "reports/engine/ReportError.h"

void ReportStep(const ReportProgress& progress, ReportPhase phase, qsizetype done, qsizetype total)
{
    if (progress && !progress(phase, done, total))
        throw ReportError::cancelled();
}
