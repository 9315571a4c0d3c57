/*
 * Adds a choice of four sort orders to the range dialog and runs the detailed report with it. The
 * constructor builds the radio buttons in a frame that it hands to the base dialog. cmdOK_Click
 * reads them back and fills Report1 before ProduceReport() runs.
 */
#include "reports/frmReports.h"

#include "reports/ReportDataFile.h"
#include "reports/engine/RangeFormula.h"

#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

frmReports::frmReports(MainView& main)
    : ReportRangeDialog(main, QStringLiteral("Print Detailed Report"), QStringLiteral("Detailed Report of Family Members"))
{
    setObjectName(QStringLiteral("frmReports"));
    frameSort = new QGroupBox(QStringLiteral("Records sorted by:"), this);
    frameSort->setObjectName(QStringLiteral("frameSort"));
    frameSort->setFont(boldFont(font(), 8.25));
    auto* v = new QVBoxLayout(frameSort);
    // The buttons share frameSort as parent, which is what makes them exclude one another: Qt
    // radio buttons are auto-exclusive among siblings.
    auto option = [&](const QString& name, const QString& text) {
        auto* o = new QRadioButton(text, frameSort);
        o->setObjectName(name);
        o->setFont(boldFont(font(), 8.25));
        v->addWidget(o);
        return o;
    };
    optNameA = option(QStringLiteral("optNameA"), QStringLiteral("Name (A -> Z)"));
    optNameZ = option(QStringLiteral("optNameZ"), QStringLiteral("Name (Z -> A)"));
    optDate0 = option(QStringLiteral("optDate0"), QStringLiteral("Born date (1900 ->1999)"));
    optDate9 = option(QStringLiteral("optDate9"), QStringLiteral("Born date (1999 ->1900)"));
    v->addStretch(1);
    // One button starts checked and a click cannot uncheck it without checking another, so
    // cmdOK_Click finds a choice.
    optNameA->setChecked(true);
    addFrame(frameSort);
    setTabOrder(optDate9, cmdCancel);
    setTabOrder(cmdCancel, cmdOK);
}

void frmReports::cmdOK_Click()
{
    using rangeformula::Order;
    Report1.setDestination(0);
    Report1.setDataFile(0, ReportDataFile(main_));
    Report1.setTemplateFile(QStringLiteral("Indlist.rpt"));
    if (optNameA->isChecked())
        Report1.setSortField(0, rangeformula::sortField(Order::NameAscending));
    else if (optNameZ->isChecked())
        Report1.setSortField(0, rangeformula::sortField(Order::NameDescending));
    else if (optDate0->isChecked())
        Report1.setSortField(0, rangeformula::sortField(Order::BornAscending));
    else if (optDate9->isChecked())
        Report1.setSortField(0, rangeformula::sortField(Order::BornDescending));
    QString formula;
    // Leaving here produces no report, though the settings made above stay in Report1.
    if (!RangeFormula(formula))
        return;
    Report1.setSelectionFormula(formula);
    ProduceReport();
}
