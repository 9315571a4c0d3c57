/*
 * Lays out a centred column of picture, name, version and platform above an OK button that closes
 * the dialog.
 */
#include "app/frmAbout.h"

#include "app/Picture.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Flags given here replace a dialog's usual set, so the title bar gets just what is named.
frmAbout::frmAbout(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About Lineary"));
    auto* v = new QVBoxLayout(this);
    auto* pic = new QLabel(this);
    pic->setPixmap(LinearyPicture(64));
    pic->setAlignment(Qt::AlignHCenter);
    auto* name = new QLabel(QStringLiteral("Lineary"), this);
    QFont f = name->font();
    f.setPointSizeF(13.5);
    f.setBold(true);
    name->setFont(f);
    name->setAlignment(Qt::AlignHCenter);
    auto* version = new QLabel(QStringLiteral("Version 1.1"), this);
    version->setAlignment(Qt::AlignHCenter);
    auto* platform = new QLabel(QStringLiteral("for Windows 95"), this);
    platform->setAlignment(Qt::AlignHCenter);
    cOK = new QPushButton(QStringLiteral("&OK"), this);
    // Enter presses OK, whichever part of the box was clicked before.
    cOK->setDefault(true);
    v->addWidget(pic);
    v->addWidget(name);
    v->addWidget(version);
    v->addWidget(platform);
    v->addWidget(cOK, 0, Qt::AlignHCenter);
    // Holds the dialog at the size its contents ask for, so the user cannot stretch it.
    v->setSizeConstraint(QLayout::SetFixedSize);
    connect(cOK, &QPushButton::clicked, this, &frmAbout::cOK_Click);
}

void frmAbout::cOK_Click() { accept(); }
