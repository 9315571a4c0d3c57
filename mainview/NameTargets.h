#pragma once
// Where the family member list puts a picked name. Each name dialog registers its name
// box and OK button in the shared state while it is open; the list chooses among them by
// InputMode and ParentRole, as the openers expect.
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QVariant>

struct NameTarget {
    QPointer<QLineEdit> box;
    QPointer<QPushButton> ok;
    bool isOpen() const { return !box.isNull(); }
};

// A line the list handed on: its name and the bookmark of its record, so that a dialog
// that shows the person shows that very record while its box still holds the name (another
// record may have the name in other letter case, in a file another tool wrote).
struct PickedLine {
    QString name;
    QVariant record;
};

struct NameTargets {
    NameTarget input;        // frmInput: tInputName, cOK
    PickedLine inputPick;    // the line last picked into frmInput's box
    NameTarget parentFather; // frmInputParent: tFather, cOK
    NameTarget parentMother; // frmInputParent: tMother, cOK
    NameTarget paOrMa;       // frmPaOrMa: tName, cmdOK
    NameTarget spouseInput;  // frmSpouseInput: tInputName, cOK
};
