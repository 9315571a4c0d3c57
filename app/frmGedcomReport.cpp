/*
 * Shows the report text it is given in a read-only, scrolling box with a caption and an OK button.
 */
#include "app/frmGedcomReport.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

frmGedcomReport::frmGedcomReport(const QString& report, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmGedcomReport"));
    setWindowTitle(QStringLiteral("Import GEDCOM"));
    auto* root = new QVBoxLayout(this);
    auto* caption = new QLabel(QStringLiteral("&What the import did:"), this);
    tReport = new QPlainTextEdit(this);
    tReport->setObjectName(QStringLiteral("tReport"));
    tReport->setReadOnly(true);
    // Plain text, so that angle brackets or ampersands in a person's name appear as they are and
    // are not read as markup.
    tReport->setPlainText(report);
    tReport->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    tReport->setAccessibleName(QStringLiteral("What the import did"));
    // Makes Alt+W, from the caption's ampersand, move the focus into the report, where the keys
    // scroll it.
    caption->setBuddy(tReport);
    root->addWidget(caption);
    root->addWidget(tReport, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cOK = new QPushButton(QStringLiteral("OK"), this);
    cOK->setObjectName(QStringLiteral("cOK"));
    cOK->setDefault(true);
    buttons->addWidget(cOK);
    root->addLayout(buttons);
    connect(cOK, &QPushButton::clicked, this, &QDialog::accept);
    resize(640, 420);
}
