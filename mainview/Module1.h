#pragma once
// Record procedures the windows share: the record view and the record controls' states.
// FindIndividual and SurnameOf belong here too; they need no window, so they live in db/
// and come with this header.
#include "db/NameLookups.h"

#include <QString>

class MainView;

// Copies the current record into the main window; callers clear the view first.
void ShowRecord(MainView& f);
// Empties every box and list of the record view; the record is not touched.
void ClearRecordView(MainView& f);
// The age from the texts of the two date boxes (not from the record).
void ShowAge(MainView& f);

// The 20 record controls, in order; Disable leaves tName as it is (19 items).
void EnableRecordControls(MainView& f);
void DisableRecordControls(MainView& f);
