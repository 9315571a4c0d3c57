/*
 * A dialog whose answer is read with version() after it was accepted.
 */
#pragma once
// Asks which GEDCOM version an export writes.
#include "gedcom/GedcomWriter.h"

#include <QDialog>

class QPushButton;
class QRadioButton;

class frmGedcomVersion : public QDialog {
    Q_OBJECT
public:
    explicit frmGedcomVersion(QWidget* parent = nullptr);
    // Follows the buttons as they stand at the call; 5.5.1 until the user changes it.
    gedcom::GedcomVersion version() const;

    QRadioButton* optV551 = nullptr;
    QRadioButton* optV70 = nullptr;
    QPushButton* cOK = nullptr;
    QPushButton* cCancel = nullptr;
};
