/*
 * Copies the current record into the main window's boxes and lists, empties them again, and
 * switches the record controls on and off. Setting a box replaces its text, but list lines are
 * appended, so showing a record in a view that ClearRecordView has not emptied would leave the old
 * relatives above the new ones. The age is worked out last, because it is read back from the two
 * date boxes that ShowRecord has just filled. Nothing here writes to the record.
 */
#include "mainview/Module1.h"

#include "mainview/MainView.h"
#include "db/DateTest.h"
#include "db/Schema.h"
#include "family/Spouses.h"

#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

QString textOf(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

// The first null slot ends the group, so the names must be stored without gaps: a name behind a
// null slot would not be listed.
void fillGroup(Recordset& rs, QListWidget* list, int firstColumn, int slotCount)
{
    for (int k = 0; k < slotCount; ++k) {
        const QVariant v = rs.field(firstColumn + k);
        if (v.isNull())
            break;
        list->addItem(v.toString());
    }
}

} // namespace

void ShowRecord(MainView& f)
{
    Recordset& rs = f.rs();
    f.tName->setText(textOf(rs.field(schema::Name)));
    f.cboSex->setEditText(textOf(rs.field(schema::Sex)));
    f.tBornDate->setText(datetest::displayValue(rs.field(schema::BirthDay)));
    const QVariant death = rs.field(schema::DeathDay);
    // A death date from a foreign file that is no date at all is shown as it stands.
    f.tDeadDate->setText(death.isNull() ? QString()
                                        : (datetest::fromValue(death) ? datetest::displayValue(death) : death.toString()));
    f.tBornPlace->setText(textOf(rs.field(schema::BornPlace)));
    f.tDeadPlace->setText(textOf(rs.field(schema::DeadPlace)));

    const QVariant father = rs.field(schema::Father);
    const QVariant mother = rs.field(schema::Mother);
    // One known parent is enough to add both lines, so row 0 is always the father and row 1 the
    // mother, with an empty line for the one not known.
    if (!father.isNull() || !mother.isNull()) {
        f.listParent->addItem(textOf(father));
        f.listParent->addItem(textOf(mother));
    }
    f.tNote->setPlainText(textOf(rs.field(schema::Remark)));
    fillGroup(rs, f.listSibling, schema::siblingColumn(1), schema::MaxSiblings);
    fillGroup(rs, f.listChild, schema::childColumn(1), schema::MaxChildren);
    // Name and period are added in the same pass, which keeps the two lists parallel: in a cleared
    // view slot k is row k - 1 of both listSpouse and listDate.
    for (int k = 1; k <= schema::MaxSpouses; ++k) {
        const QVariant s = rs.field(schema::spouseColumn(k));
        if (s.isNull())
            break;
        f.listSpouse->addItem(s.toString());
        f.listDate->addItem(familyops::PeriodLine(rs.field(schema::marriageStartColumn(k)), rs.field(schema::marriageEndColumn(k))));
    }
    ShowAge(f);
}

void ClearRecordView(MainView& f)
{
    f.tName->setText(QString());
    f.cboSex->setEditText(QString());
    f.tBornDate->setText(QString());
    f.tDeadDate->setText(QString());
    f.tBornPlace->setText(QString());
    f.tDeadPlace->setText(QString());
    f.tNote->setPlainText(QString());
    f.labAge->setText(QString());
    f.listParent->clear();
    f.listSibling->clear();
    f.listChild->clear();
    f.listSpouse->clear();
    f.listDate->clear();
}

void ShowAge(MainView& f)
{
    const auto born = datetest::parse(f.tBornDate->text());
    if (!born) {
        f.labAge->setText(QString());
        return;
    }
    const auto died = datetest::parse(f.tDeadDate->text());
    // Only the years count: born in December 1950 and died in January 2000 gives 50, although that
    // birthday was never reached. When the death box does not parse as a date, the current year
    // stands in.
    const int age = (died ? died->year() : QDate::currentDate().year()) - born->year();
    // Zero and above get a leading blank where a negative age has its minus sign: " 50", but "-3".
    f.labAge->setText(age < 0 ? QString::number(age) : QStringLiteral(" ") + QString::number(age));
}

static void setRecordControls(MainView& f, bool on, bool includeName)
{
    f.mnuRecord->setEnabled(on);
    // The menu's action is the entry that opens it, so it is switched together with the menu
    // itself.
    f.mnuRecord->menuAction()->setEnabled(on);
    f.mnuReports->setEnabled(on);
    f.mnuReports->menuAction()->setEnabled(on);
    f.cIndividual->setEnabled(on);
    if (includeName)
        f.tName->setEnabled(on);
    for (QWidget* w : {static_cast<QWidget*>(f.cboSex), static_cast<QWidget*>(f.cParents), static_cast<QWidget*>(f.listParent),
                       static_cast<QWidget*>(f.tBornDate), static_cast<QWidget*>(f.tBornPlace),
                       static_cast<QWidget*>(f.tDeadDate), static_cast<QWidget*>(f.tDeadPlace),
                       static_cast<QWidget*>(f.cSibling), static_cast<QWidget*>(f.listSibling),
                       static_cast<QWidget*>(f.cChild), static_cast<QWidget*>(f.listChild),
                       static_cast<QWidget*>(f.cSpouse), static_cast<QWidget*>(f.cHEdit),
                       static_cast<QWidget*>(f.listSpouse), static_cast<QWidget*>(f.listDate),
                       static_cast<QWidget*>(f.tNote)})
        w->setEnabled(on);
}

void EnableRecordControls(MainView& f) { setRecordControls(f, true, true); }
void DisableRecordControls(MainView& f) { setRecordControls(f, false, false); }
