/*
 * A small dialog that shows the program's name and version.
 */
#pragma once
#include <QDialog>
class QPushButton;

class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(QWidget* parent = nullptr);
    QPushButton* cOK = nullptr;
public slots:
    void cOK_Click();
};
