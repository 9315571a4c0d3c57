#pragma once
// The report on the screen, a page at a time, with page navigation and zoom; from here the
// user prints it (through the print dialog, on any printer) or saves it as a PDF.
#include "platform/CommonDialog.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QSpinBox;
class ReportLayout;

class frmReportPreview : public QDialog {
    Q_OBJECT
public:
    frmReportPreview(ReportLayout& layout, const QString& title, QWidget* parent = nullptr);

    int currentPage() const { return page_; } // 1-based
    int pageCount() const;
    double zoom() const { return zoom_; } // 1.0 = the page at its size

    QPushButton* cmdFirst = nullptr;
    QPushButton* cmdPrevious = nullptr;
    QSpinBox* txtPage = nullptr;
    QLabel* labPages = nullptr;
    QPushButton* cmdNext = nullptr;
    QPushButton* cmdLast = nullptr;
    QComboBox* cboZoom = nullptr;
    QPushButton* cmdPrint = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdClose = nullptr;
    QLabel* pageView = nullptr;
    CommonDialog saveDialog;

public slots:
    void showPage(int page);
    void setZoom(double factor);
    void zoomIn();
    void zoomOut();
    void cmdPrint_Click();
    void cmdSave_Click();

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void zoomChosen(int index);
    void render();
    double fitZoom(bool wholePage) const;

    ReportLayout& layout_;
    QString title_;
    QScrollArea* scroll_ = nullptr;
    int page_ = 1;
    double zoom_ = 1.0;
    int fitMode_ = 0; // 0 none, 1 width, 2 whole page
};
