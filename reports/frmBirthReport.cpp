/*
 * Runs the birthday report: OK fills Report1 with the data file, the template and the chosen
 * range, then produces it; no sort field is set, which leaves the order to the template.
 */
#include "reports/frmBirthReport.h"

#include "reports/ReportDataFile.h"

#include <QPushButton>

frmBirthReport::frmBirthReport(MainView& main)
    : ReportRangeDialog(main, QStringLiteral("Print Birthday Report"), QStringLiteral("Birthday Report of Family Members"))
{
    setObjectName(QStringLiteral("frmBirthReport"));
    setTabOrder(optAll, cmdCancel);
    setTabOrder(cmdCancel, cmdOK);
}

void frmBirthReport::cmdOK_Click()
{
    Report1.setDestination(0);
    Report1.setDataFile(0, ReportDataFile(main_));
    Report1.setTemplateFile(QStringLiteral("birthday.rpt"));
    QString formula;
    if (!RangeFormula(formula))
        return;
    Report1.setSelectionFormula(formula);
    ProduceReport();
}
