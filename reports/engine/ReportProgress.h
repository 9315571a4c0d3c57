#pragma once
// How far a report has got, for whoever shows it and may stop it: the report's steps tell
// it often (every few records or pages), so answering must be cheap when nothing is due.
#include <QtGlobal>
#include <functional>

enum class ReportPhase {
    Reading,   // the records read and chosen by the formula: `done` of about `total`
    Sorting,   // the chosen records put in order: no count
    LayingOut, // where each page starts: `done` of `total` records
    Writing,   // pages written to a PDF: `done` of `total`
    Printing,  // pages sent to a printer: `done` of `total`
};

// Answers false when the report is to stop; the work then ends at once with
// ReportError::cancelled(), and whatever it was writing is removed.
using ReportProgress = std::function<bool(ReportPhase phase, qsizetype done, qsizetype total)>;

// Tells `progress`, when there is one; throws ReportError::cancelled() when it says stop.
void ReportStep(const ReportProgress& progress, ReportPhase phase, qsizetype done, qsizetype total);
