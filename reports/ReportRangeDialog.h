#pragma once
// What the two report dialogs share: the heading, the frame of birth-date ranges with its
// masked date boxes and hint labels, the OK and Cancel buttons and the report engine.
// The date boxes follow the range option that has the focus.
#include "platform/MaskEdBox.h"
#include "reports/OptionButton.h"
#include "reports/engine/ReportEngine.h"

#include <QDialog>

class QGroupBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class MainView;

class ReportRangeDialog : public QDialog {
    Q_OBJECT
public:
    QLabel* Label1 = nullptr;
    QGroupBox* Frame1 = nullptr;
    OptionButton* optEarlier = nullptr;
    MaskEdBox* MKEarlier = nullptr;
    QLabel* LabEarlier = nullptr;
    OptionButton* optLater = nullptr;
    MaskEdBox* MKLater = nullptr;
    QLabel* LabLater = nullptr;
    OptionButton* optBetween = nullptr;
    MaskEdBox* MKStart = nullptr;
    QLabel* labAnd = nullptr;
    MaskEdBox* MKEnd = nullptr;
    QLabel* LabStart = nullptr;
    QLabel* LabEnd = nullptr;
    OptionButton* optAll = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdOK = nullptr;
    ReportEngine Report1;

public slots:
    void Form_Load();
    void optAll_GotFocus();
    void optEarlier_GotFocus();
    void optLater_GotFocus();
    void optBetween_GotFocus();
    void optEarlier_MouseUp();
    void optLater_MouseUp();
    void optBetween_MouseUp();
    void cmdCancel_Click();
    virtual void cmdOK_Click() = 0;

protected:
    ReportRangeDialog(MainView& main, const QString& caption, const QString& heading);
    // Adds a frame right of the range frame (the sort frame).
    void addFrame(QGroupBox* frame);
    // The range steps of OK: the formula for the chosen range in `formula`; false when
    // OK stops here (a date that is no date: the focus is back in its box; or no choice).
    bool RangeFormula(QString& formula);
    // Produces the report; a failure shows the engine's own text.
    void ProduceReport();
    void keyPressEvent(QKeyEvent* e) override;

    static QFont boldFont(const QFont& base, double points);
    MainView& main_;

private:
    void showOnly(std::initializer_list<QWidget*> shown);
    QHBoxLayout* frames_ = nullptr;
};
