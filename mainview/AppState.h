#pragma once
// The state the windows share: the open family and the short task strings they hand
// each other. One instance, owned by the application, handed to every window.
#include "mainview/NameTargets.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/Recordset.h"
#include "family/Store.h"

#include <QString>
#include <memory>

struct AppState {
    std::unique_ptr<Database> dbFamily;
    std::unique_ptr<Recordset> rsIndividual;

    QString InputMode;  // "Individual", "FindRec", "Child", "AddPaOrMa", "Sibling", "Parent", "Spouse", "SpouseEdit"
    QString ICFlag;     // "ICPressed"
    QString PCFlag;     // "PCPressed"
    QString ParentRole; // "Father", "Mother"
    QString DeleteMode; // "DeleteRec"
    QString NewChildName;
    QString NewSiblingName;
    QString OtherParentName;
    QString EditSpouseName;
    QString EditPeriodText;
    NameTargets nameTargets; // the name dialogs open now, for the member list's pick

    // A usable family is open: a database with its recordset. Record commands need this.
    bool familyOpen() const { return dbFamily && dbFamily->isOpen() && rsIndividual && rsIndividual->isOpen(); }
    // The file of the open family, as the store opened it; empty when none is open. Every
    // command that needs to know which family is open asks here, not the caption.
    QString familyPath() const { return familyOpen() ? dbFamily->path() : QString(); }
    // The open family, for the family operations; needs familyOpen().
    familyops::Store store()
    {
        if (!familyOpen())
            throw DbError(DbError::Closed, QStringLiteral("The family database is closed."));
        return {*dbFamily, *rsIndividual};
    }
    // Closes the recordset, then the database.
    void closeFamily()
    {
        if (rsIndividual)
            rsIndividual->Close();
        rsIndividual.reset();
        if (dbFamily)
            dbFamily->Close();
        dbFamily.reset();
    }
};
