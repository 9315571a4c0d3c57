#pragma once
// The birthday report's dialog: which members, by birth date; the template orders them.
#include "reports/ReportRangeDialog.h"

class frmBirthReport : public ReportRangeDialog {
    Q_OBJECT
public:
    explicit frmBirthReport(MainView& main);

public slots:
    void cmdOK_Click() override;
};
