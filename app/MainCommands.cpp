// The main window's handlers of the record commands: each hands the window's view to the
// feature that carries the command.
#include "app/frmMain.h"

#include "chart/MainChartCommand.h"
#include "individuals/MainIndividualCommands.h"
#include "kinship/MainKinshipCommands.h"
#include "platform/CommandGuard.h"
#include "reports/MainReportCommands.h"

void frmMain::cIndividual_Click() { AddOrShowIndividual(*this); }
void frmMain::mnuFind_Click() { FindRecord(*this); }
void frmMain::mnuDCRecord_Click() { DeleteShownIndividual(*this); }
void frmMain::mnuDSRecord_Click() { DeleteFromFamilyList(*this); }
void frmMain::mnuDARecord_Click()
{
    // DeleteAllRecords is a member of the window, so it goes in as a callback.
    DeleteEveryIndividual(*this, [this] { DeleteAllRecords(); });
}

void frmMain::cboSex_LostFocus() { StoreOwnBox(*this, OwnBox::Sex); }
void frmMain::tBornDate_LostFocus() { StoreOwnBox(*this, OwnBox::BornDate); }
void frmMain::tBornPlace_LostFocus() { StoreOwnBox(*this, OwnBox::BornPlace); }
void frmMain::tDeadDate_LostFocus() { StoreOwnBox(*this, OwnBox::DeadDate); }
void frmMain::tDeadPlace_LostFocus() { StoreOwnBox(*this, OwnBox::DeadPlace); }
void frmMain::tNote_LostFocus() { StoreOwnBox(*this, OwnBox::Note); }

// Writes the boxes whose edit is still pending, in the order of kOwnBoxes, and skips the others.
// False means an edit stayed pending; the boxes after it are then not tried, so the caller must
// not move off the record.
bool frmMain::StorePendingEdit()
{
    // With no current record there is nothing to write to, which counts as success. So does a call
    // made while a box is being stored: a message shown by StoreOwnBox handles events, and those
    // can lead back here.
    if (storing_ || !state().familyOpen() || !rs().hasCurrent())
        return true;
    for (const OwnBox box : kOwnBoxes) {
        if (!OwnBoxPending(*this, box))
            continue;
        storing_ = true;
        RunGuarded([this, box] { StoreOwnBox(*this, box); }, this);
        // Cleared before the test below, since returning with the flag set would make every later
        // call answer true without storing anything.
        storing_ = false;
        // Still pending: a date was refused or the store refused the write (already told).
        if (OwnBoxPending(*this, box))
            return false;
    }
    return true;
}

void frmMain::cParents_Click() { AddParentsCommand(*this); }
void frmMain::cSibling_Click() { AddSiblingCommand(*this); }
void frmMain::cChild_Click() { AddChildCommand(*this); }
void frmMain::cSpouse_Click() { AddSpouseCommand(*this); }
void frmMain::cHEdit_Click() { EditPeriodCommand(*this); }

void frmMain::mnuViewChart_Click() { ShowKinChart(*this); }

void frmMain::mnuDetail_Click() { ShowDetailedReport(*this); }
void frmMain::munBirthday_Click() { ShowBirthdayReport(*this); }
