/*
 * Remembers the current record and, when an exception unwinds the scope, returns to it and redraws
 * the window.
 */
#include "kinship/KeepIndividual.h"

#include "mainview/Module1.h"
#include "mainview/MainView.h"
#include "db/DbError.h"

#include <exception>

KeepIndividual::KeepIndividual(MainView& main) : main_(main),
                                                 exceptionsAtStart_(std::uncaught_exceptions())
{
    if (main_.rs().hasCurrent())
        bookmark_ = main_.rs().Bookmark();
}

KeepIndividual::~KeepIndividual()
{
    // Comparing counts detects an exception raised since construction, even if another was already
    // unwinding then.
    if (std::uncaught_exceptions() <= exceptionsAtStart_ || !bookmark_.isValid())
        return;
    try {
        Recordset& rs = main_.rs();
        // A half-made edit is dropped before the record changes.
        rs.CancelUpdate();
        rs.setBookmark(bookmark_);
        ClearRecordView(main_);
        ShowRecord(main_);
    } catch (...) {
        // The first error is the one the user is told about.
    }
}
