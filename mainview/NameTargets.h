#pragma once
// Where the family member list puts a picked name. Each name dialog registers its name
// box and OK button in the shared state while it is open; the list chooses among them by
// InputMode and ParentRole, as the openers expect.
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

struct NameTarget {
    QPointer<QLineEdit> box;
    QPointer<QPushButton> ok;
    bool isOpen() const { return !box.isNull(); }
};

struct NameTargets {
    NameTarget input;        // frmInput: tInputName, cOK
    NameTarget parentFather; // frmInputParent: tFather, cOK
    NameTarget parentMother; // frmInputParent: tMother, cOK
    NameTarget paOrMa;       // frmPaOrMa: tName, cmdOK
    NameTarget spouseInput;  // frmSpouseInput: tInputName, cOK
};
