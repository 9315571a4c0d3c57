#pragma once
// Shows what an import did: a scrolling text, as the report can list many renamed people.
#include <QDialog>

class QPlainTextEdit;
class QPushButton;

class frmGedcomReport : public QDialog {
    Q_OBJECT
public:
    frmGedcomReport(const QString& report, QWidget* parent = nullptr);

    QPlainTextEdit* tReport = nullptr;
    QPushButton* cOK = nullptr;
};
