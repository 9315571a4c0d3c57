#pragma once
// The state the windows share: the open family and the short task strings they hand
// each other. One instance, owned by the application, handed to every window.
#include "db/Database.h"
#include "db/Recordset.h"

#include <QString>
#include <memory>

struct AppState {
    std::unique_ptr<Database> dbFamily;
    std::unique_ptr<Recordset> rsIndividual;

    QString InputMode;       // "Individual", "FindRec", "Child", "AddPaOrMa", "Sibling", "Parent", "Spouse", "SpouseEdit"
    QString ICFlag;          // "ICPressed"
    QString PCFlag;          // "PCPressed"
    QString ParentRole;      // "Father", "Mother"
    QString DeleteMode;      // "DeleteRec"
    QString NewChildName;
    QString NewSiblingName;
    QString OtherParentName;
    QString EditSpouseName;
    QString EditPeriodText;

    // A usable family is open: a database with its recordset. Record commands need this.
    bool familyOpen() const { return dbFamily && dbFamily->isOpen() && rsIndividual && rsIndividual->isOpen(); }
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
