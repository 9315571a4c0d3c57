/*
 * Offers two GEDCOM versions as radio buttons, with OK and Cancel. The dialog keeps no separate
 * answer: version() reads the buttons, so the caller asks it after exec() has returned Accepted.
 */
#include "app/frmGedcomVersion.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

frmGedcomVersion::frmGedcomVersion(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmGedcomVersion"));
    setWindowTitle(QStringLiteral("Export GEDCOM"));
    auto* root = new QVBoxLayout(this);
    auto* box = new QGroupBox(QStringLiteral("GEDCOM version"), this);
    auto* bl = new QVBoxLayout(box);
    optV551 = new QRadioButton(QStringLiteral("GEDCOM &5.5.1"), box);
    optV551->setObjectName(QStringLiteral("optV551"));
    optV551->setToolTip(QStringLiteral("The version nearly every genealogy program reads"));
    optV70 = new QRadioButton(QStringLiteral("GEDCOM &7.0"), box);
    optV70->setObjectName(QStringLiteral("optV70"));
    optV70->setToolTip(QStringLiteral("The current version, for programs that read it"));
    for (QRadioButton* o : {optV551, optV70}) {
        // The accessible name is the caption without its mnemonic mark: "GEDCOM &7.0" becomes
        // "GEDCOM 7.0".
        o->setAccessibleName(QString(o->text()).remove(QLatin1Char('&')));
        o->setAccessibleDescription(o->toolTip());
        bl->addWidget(o);
    }
    // Radio buttons with one parent exclude each other, so with one checked from the start there
    // is a choice at any time.
    optV551->setChecked(true);
    root->addWidget(box);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cOK = new QPushButton(QStringLiteral("OK"), this);
    cOK->setObjectName(QStringLiteral("cOK"));
    cOK->setDefault(true);
    cCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cCancel->setObjectName(QStringLiteral("cCancel"));
    buttons->addWidget(cOK);
    buttons->addWidget(cCancel);
    root->addLayout(buttons);
    connect(cOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(cCancel, &QPushButton::clicked, this, &QDialog::reject);
    setTabOrder(optV551, optV70);
    setTabOrder(optV70, cOK);
    setTabOrder(cOK, cCancel);
}

gedcom::GedcomVersion frmGedcomVersion::version() const
{
    // Testing one button is enough, as the other is checked whenever this one is not. A third
    // version would need a test of its own.
    return optV70->isChecked() ? gedcom::GedcomVersion::V70 : gedcom::GedcomVersion::V551;
}
