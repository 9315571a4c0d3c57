#pragma once
// The detailed report's dialog: which members (by birth date) and in which order.
#include "reports/ReportRangeDialog.h"

class frmReports : public ReportRangeDialog {
    Q_OBJECT
public:
    explicit frmReports(MainView& main);

    QGroupBox* frameSort = nullptr;
    QRadioButton* optNameA = nullptr;
    QRadioButton* optNameZ = nullptr;
    QRadioButton* optDate0 = nullptr;
    QRadioButton* optDate9 = nullptr;

public slots:
    void cmdOK_Click() override;
};
