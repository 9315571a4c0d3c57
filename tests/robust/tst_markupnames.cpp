// A name is the user's or a file's words, never markup: in the delete confirmation, the
// spouse dialog's label, the parent prompt and the sex prompt, a name holding an image,
// a link and an "&" is shown as typed. As markup the image would load from the disk and blow
// the window up to its size, and the link would open with a click.
#include "../individuals/IndividualsFixture.h"

#include "individuals/frmInput.h"
#include "individuals/frmSex.h"
#include "kinship/frmPaOrMa.h"
#include "kinship/frmSpouseInput.h"
#include "platform/MsgBox.h"

#include <QAccessible>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>

namespace {

QString n(const char* s) { return QString::fromUtf8(s); }

// A picture far taller than any screen, beside the family file.
QString bigPicture(const QString& folder)
{
    const QString path = folder + n("/big.png");
    QImage image(400, 4000, QImage::Format_RGB32);
    image.fill(Qt::red);
    image.save(path);
    return path;
}

QString markupName(const QString& folder)
{
    return n("<img src=\"%1\"><a href=\"file:///etc/passwd\">Ann</a> & <b>Lee</b>").arg(bigPicture(folder));
}

// What a screen reader reads of the label is what it shows: the text with its tags and its
// "&" (on a box's label a shortcut mark otherwise), on a line or two, not the picture.
void checkShownAsTyped(QLabel* label, const QString& text)
{
    QVERIFY(label);
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(label);
    QVERIFY(a);
    QCOMPARE(a->text(QAccessible::Name), text);
    QVERIFY2(label->sizeHint().height() < 200, qPrintable(QString::number(label->sizeHint().height())));
}

} // namespace

class tst_markupnames : public QObject {
    Q_OBJECT

private slots:
    void deleteConfirmation();
    void spouseDialogLabels_data();
    void spouseDialogLabels();
    void parentAndSexPrompts();
};

// The confirmation appears as a real message box, which keeps to the screen, and No keeps the record.
void tst_markupnames::deleteConfirmation()
{
    MainWindowFixture f;
    const QString name = markupName(f.dir.path());
    QVERIFY(f.open({person(name, n("Female"))}));
    msgbox_test::disable();
    bool seen = false;
    whenModal<QMessageBox>([&](QMessageBox& box) {
        seen = true;
        checkShownAsTyped(box.findChild<QLabel*>(n("qt_msgbox_label")), n("Are you sure to delete ") + name + n("'s individual record?"));
        QVERIFY(box.sizeHint().height() < 400);
        box.button(QMessageBox::No)->click();
    });
    f.w->mnuDCRecord_Click();
    msgbox_test::enable();
    QVERIFY(seen);
    QCOMPARE(ReadNames(f.path), QStringList{name});
}

void tst_markupnames::spouseDialogLabels_data()
{
    QTest::addColumn<bool>("period");
    QTest::newRow("new spouse") << false;
    QTest::newRow("marriage period") << true;
}

void tst_markupnames::spouseDialogLabels()
{
    QFETCH(bool, period);
    MainWindowFixture f;
    const QString name = markupName(f.dir.path());
    QVERIFY(f.open({
        {{n("Name"), name}, {n("Sex"), n("Female")}, {n("Spouse1"), n("John Smith")}},
        {{n("Name"), n("John Smith")}, {n("Sex"), n("Male")}, {n("Spouse1"), name}},
    }));
    QCOMPARE(f.w->tName->text(), name);
    bool seen = false;
    whenModal<frmSpouseInput>([&](frmSpouseInput& d) {
        seen = true;
        checkShownAsTyped(d.labSpouse, period ? n("Add/Edit marriage period between ") + name + n(" and John Smith")
                                              : n("Enter/Select ") + name + n("'s spouse"));
        d.cCancel->click();
    });
    if (period) {
        f.w->listSpouse->setCurrentRow(0);
        f.w->cHEdit->click();
    } else {
        f.w->cSpouse->click();
    }
    QVERIFY(seen);
}

// A child typed with markup is asked for by name in the parent dialog and the sex prompt.
void tst_markupnames::parentAndSexPrompts()
{
    MainWindowFixture f;
    const QString child = markupName(f.dir.path());
    QVERIFY(f.open({
        {{n("Name"), n("John Smith")}, {n("Sex"), n("Male")}, {n("Spouse1"), n("Mary Jones")}},
        {{n("Name"), n("Mary Jones")}, {n("Sex"), n("Female")}, {n("Spouse1"), n("John Smith")}},
    }));
    bool parentAsked = false, sexAsked = false;
    whenModal<frmInput>([&](frmInput& d) {
        d.tInputName->setText(child);
        whenModal<frmPaOrMa>([&](frmPaOrMa& p) {
            parentAsked = true;
            checkShownAsTyped(p.labParent, n("Please enter ") + child + n("'s mother's name"));
            whenModal<frmSex>([&](frmSex& s) {
                sexAsked = true;
                checkShownAsTyped(s.Label1, n("Please select sex for ") + child + n("."));
                s.optFemale->setChecked(true);
                s.Command1->click();
            });
            p.cmdOK->click();
        });
        d.cOK->click();
    });
    f.w->cChild->click();
    QVERIFY(parentAsked);
    QVERIFY(sexAsked);
    QCOMPARE(f.stored(child, n("Mother")).toString(), n("Mary Jones"));
}

QTEST_MAIN(tst_markupnames)
#include "tst_markupnames.moc"
