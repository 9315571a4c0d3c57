#pragma once
// The kin chart window: four generations around one individual, walked by
// double-clicking a box, printed with the Print button and saved from its context menu.
// It reads the family through the main window's recordset and puts the current record
// back after every lookup, so the main window's individual never changes under it.
#include "chart/ChartModel.h"
#include "platform/CommonDialog.h"

#include <QDialog>

class MainView;
class ChartView;
class QAction;
class QMenu;
class QPushButton;

class frmChart : public QDialog {
    Q_OBJECT
public:
    // Loads the chart of the individual shown in `main` (Form_Load).
    explicit frmChart(MainView& main);

    ChartModel& model() { return model_; }

    // Controls.
    ChartView* chartView = nullptr;
    QPushButton* cmdPrint = nullptr;
    QMenu* mnuChart = nullptr; // the chart's context menu
    QAction* mnuSavePdf = nullptr;
    QAction* mnuSavePng = nullptr;
    QAction* mnuSaveSvg = nullptr;
    CommonDialog CMDialog1;

    // Loading, on the model's boxes; each repaints the chart.
    void LoadChart(const QString& TheIndividual);
    void AddParents(ChartBox& bFather, ChartBox& bMother);
    void AddSWC(qint16 Position, qint16 Count, ChartBox& SWCBox);
    void RestChart();

public slots:
    void Form_Load();
    void SeeThis(const QString& ThisName);

    void tA1_DblClick();
    void tA2_DblClick();
    void tB1_DblClick();
    void tB2_DblClick();
    void tB3_DblClick();
    void tB4_DblClick();
    void tD1_DblClick();
    void tD2_DblClick();
    void tD3_DblClick();
    void tD4_DblClick();
    void tD5_DblClick();
    void tD6_DblClick();
    void tD7_DblClick();
    void tD8_DblClick();
    void tS_DblClick(qint16 Index);
    void tW_DblClick(qint16 Index);
    void tC_DblClick(qint16 Index);

    void cmdPrint_Click();

    void mnuSavePdf_Click();
    void mnuSavePng_Click();
    void mnuSaveSvg_Click();

protected:
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    void boxDoubleClicked(chart::BoxId id);
    void seeTextOf(chart::BoxId id);
    enum class FileKind {
        Pdf,
        Png,
        Svg
    };
    void saveChart(FileKind kind);

    MainView& main_;
    ChartModel model_;
};
