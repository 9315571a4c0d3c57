// Spouses and marriage periods: the marriage dialog in both modes and every record it writes.
#include "kinship/frmSpouseInput.h"
#include "tests/kinship/KinshipRig.h"

#include <QLabel>

using Records = QList<FixtureRecord>;

namespace {

// Blanks of a period line. A date takes 10 characters and the gap 4, so 14 blanks stand in for a
// missing start and keep the end date in its column: "10/01/1990", 4 blanks, "12/31/1999" against
// 14 blanks, "12/31/1999". A line with just a start gets the same 14 after it, and one without
// dates is empty.
const QString k14 = QString(14, QLatin1Char(' '));
const QString k4 = QString(4, QLatin1Char(' '));

// Eve fills the first slot, so a spouse added by a test goes to the second and the first must stay
// untouched. An empty sex stands for an individual whose sex is not known. Eve has no record
// unless the test adds one.
FixtureRecord johnWithEve(const char* sex = "Male")
{
    return person("John Smith", sex, {{"Spouse1", "Eve Old"}, {"MarriageStart1", "1960-05-01"}, {"MarriageEnd1", "1970-01-01"}});
}

// John married twice; Mary names him in two of her slots, with Tom between them.
Records marriedToMary()
{
    // John's second slot and Mary's first and third carry the same period. A change made from
    // John's side must therefore reach two slots of hers and skip the one between them.
    return {person("John Smith", "Male",
                   {{"Spouse1", "Eve Old"}, {"MarriageStart1", "1960-05-01"}, {"MarriageEnd1", "1970-01-01"}, {"Spouse2", "Mary Jones"}, {"MarriageStart2", "1990-10-01"}, {"MarriageEnd2", "1999-12-31"}}),
            person("Mary Jones", "Female",
                   {{"Spouse1", "John Smith"}, {"MarriageStart1", "1990-10-01"}, {"MarriageEnd1", "1999-12-31"}, {"Spouse2", "Tom Brown"}, {"MarriageStart2", "2001-01-01"}, {"Spouse3", "John Smith"}, {"MarriageStart3", "1990-10-01"}, {"MarriageEnd3", "1999-12-31"}})};
}

// Eve's slot as brief() prints it, with ISO dates. It has to agree with both fixtures above; on
// the form the same period reads 05/01/1960 and 01/01/1970.
const QString kEve = QStringLiteral("Eve Old[1960-05-01 1970-01-01]");

} // namespace

// The spouse button opens the marriage dialog to add, the period button opens it to change dates.
// The tests check three places that must agree afterwards: the two lists on the form, the
// individual's slots and the spouse's record.
class TestSpouses : public QObject {
    Q_OBJECT

    static void addSpouse(KinshipRig& rig, const QString& name, const QString& start, const QString& end)
    {
        // Captures by value, so the handler does not depend on the caller's strings. A null name
        // leaves whatever text the dialog opened with.
        rig.on<frmSpouseInput>([=](frmSpouseInput& d) {
            if (!name.isNull())
                d.tInputName->setText(name);
            d.tStartDate->setText(start);
            d.tEndDate->setText(end);
            d.cOK->click();
        });
        rig.w->cSpouse->click();
    }

private slots:
    void addDialogShape()
    {
        KinshipRig rig({johnWithEve()}, n("John Smith"));
        bool seen = false;
        rig.on<frmSpouseInput>([&](frmSpouseInput& d) {
            seen = true;
            QCOMPARE(d.windowTitle(), n("Add/Edit Spouse"));
            QCOMPARE(d.labSpouse->text(), n("Enter/Select John Smith's spouse"));
            // The field opens with a blank and John's last name, and the cursor stands at 0, so a
            // first name can be typed straight in front of it.
            QCOMPARE(d.tInputName->text(), n(" Smith"));
            QCOMPARE(d.tInputName->cursorPosition(), 0);
            QCOMPARE(d.tInputName->toolTip(), n("Input format: FirstName LastName"));
            QVERIFY(d.tInputName->isEnabled());
            QCOMPARE(d.focusWidget(), d.tInputName);
            QCOMPARE(d.Label2->text(), n("Start Date"));
            QCOMPARE(d.Label3->text(), n("End Date"));
            QCOMPARE(d.Label4->text(), n("(mm/dd/yyyy)"));
            QCOMPARE(d.Label5->text(), n("(mm/dd/yyyy)"));
            QVERIFY(d.tStartDate->text().isEmpty() && d.tEndDate->text().isEmpty());
            QCOMPARE(d.cIndividual->text(), n("&Select"));
            QCOMPARE(d.cIndividual->toolTip(), n("Select an individual from list"));
            QVERIFY(d.cIndividual->isEnabled());
            QCOMPARE(d.cCancel->text(), n("&Cancel"));
            QCOMPARE(d.cOK->text(), n("&OK"));
            QVERIFY(d.cOK->isDefault());
            // The type bits are masked out first, because windowFlags() also carries the hints
            // tested in the next line.
            QCOMPARE(d.windowFlags() & Qt::WindowType_Mask, Qt::Dialog);
            QVERIFY(!(d.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
            QCOMPARE(d.tStartDate->accessibleName(), n("Start Date"));
            // Cancel stands left of OK, and Tab takes them in that order.
            QVERIFY(d.cCancel->x() < d.cOK->x());
            QCOMPARE(nextTabStop(d.tEndDate), d.cCancel);
            QCOMPARE(nextTabStop(d.cCancel), d.cOK);
            d.cCancel->click();
        });
        rig.w->cSpouse->click();
        QVERIFY(seen);
        // The mode is still "Spouse" after the dialog was cancelled; it is not reset on the way
        // out.
        QCOMPARE(rig.st.InputMode, n("Spouse"));
    }

    // A new spouse: the lines appended, the individual's next slot and the spouse's new
    // record carrying the same period, the spouse's sex the individual's opposite.
    void newSpouse_data()
    {
        // `line` is the text expected in the date list, and `stored` goes between the brackets of
        // the brief, for John and for the spouse alike.
        QTest::addColumn<QString>("sex");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("stored"); // "start end" as stored, ~ for Null
        QTest::addColumn<QString>("spouseSex");
        QTest::newRow("both dates") << n("Male") << n("10/01/1990") << n("12/31/1999") << n("10/01/1990") + k4 + n("12/31/1999")
                                    << n("1990-10-01 1999-12-31") << n("Female");
        QTest::newRow("start only") << n("Female") << n("10/01/1990") << n("") << n("10/01/1990") + k14 << n("1990-10-01 ~")
                                    << n("Male");
        QTest::newRow("end only") << n("Male") << n("") << n("12/31/1999") << k14 + n("12/31/1999") << n("~ 1999-12-31")
                                  << n("Female");
        // Without a sex for John there is no opposite to derive, so the spouse's sex stays unset
        // as well.
        QTest::newRow("no dates, no sex") << n("") << n("") << n("") << n("") << n("~ ~") << n("~");
        // Text that is no date, and a date with month 13, count as empty fields: the spouse is
        // added without a period and no message appears.
        QTest::newRow("words are no dates") << n("Male") << n("soon") << n("13/45/2000") << n("") << n("~ ~") << n("Female");
        // Dates are read month first, with blanks around them ignored: " 6/5/1950 " is June 5. The
        // two-digit year 60 becomes 1960, and the list shows both dates with leading zeros.
        QTest::newRow("short forms") << n("Male") << n(" 6/5/1950 ") << n("1/2/60") << n("06/05/1950") + k4 + n("01/02/1960")
                                     << n("1950-06-05 1960-01-02") << n("Female");
        // The order of the two dates is not checked; they are listed and stored as typed.
        QTest::newRow("end before start") << n("Male") << n("12/31/1999") << n("10/01/1990")
                                          << n("12/31/1999") + k4 + n("10/01/1990") << n("1999-12-31 1990-10-01") << n("Female");
    }
    void newSpouse()
    {
        QFETCH(QString, sex);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, line);
        QFETCH(QString, stored);
        QFETCH(QString, spouseSex);
        // The temporary byte array lives until the end of this full expression, so the pointer
        // stays valid while johnWithEve() reads it.
        KinshipRig rig({johnWithEve(sex.toUtf8().constData())}, n("John Smith"));
        // The blanks around the name are typed on purpose; the list and both records must have
        // "Mary Jones" without them.
        addSpouse(rig, n("  Mary Jones "), start, end);
        QVERIFY(msgbox_test::shown().isEmpty());
        QCOMPARE(linesOf(rig.w->listSpouse), (QStringList{n("Eve Old"), n("Mary Jones")}));
        QCOMPARE(linesOf(rig.w->listDate), (QStringList{n("05/01/1960") + k4 + n("01/01/1970"), line}));
        // An empty sex in the row is read back as "~", the mark for a value that is not set.
        const QString johnSex = sex.isEmpty() ? n("~") : sex;
        QCOMPARE(rig.brief(n("John Smith")), n("Sex=%1; Father=~; Mother=~; Spouses=%2|Mary Jones[%3]; Children=; Siblings=")
                                                 .arg(johnSex, kEve, stored));
        QCOMPARE(rig.brief(n("Mary Jones")), n("Sex=%1; Father=~; Mother=~; Spouses=John Smith[%2]; Children=; Siblings=")
                                                 .arg(spouseSex, stored));
        QCOMPARE(rig.currentName(), n("John Smith"));
    }

    // A spouse who has a record gains the period on every slot naming the individual, and
    // nothing else; one that does not name the individual gains nothing.
    void existingSpouse_data()
    {
        QTest::addColumn<Records>("family");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("spouseAfter");
        // Mary names just Tom. John still gets her as a spouse, but her record is not given a slot
        // for him.
        FixtureRecord mary = person("Mary Jones", "Female", {{"Spouse1", "Tom Brown"}, {"MarriageStart1", "2001-01-01"}});
        QTest::newRow("does not name the individual")
            << Records{johnWithEve(), mary} << n("Mary Jones")
            << n("Sex=Female; Father=~; Mother=~; Spouses=Tom Brown[2001-01-01 ~]; Children=; Siblings=");
        // The first slot for John has no dates and the third has an end date. After typing a start
        // alone, both read [1990-10-01 ~], so the period is replaced as a whole and the old end of
        // 1980 goes. Tom's slot between them keeps its own date.
        FixtureRecord twice = person("Mary Jones", "Female",
                                     {{"Spouse1", "John Smith"}, {"Spouse2", "Tom Brown"}, {"MarriageStart2", "2001-01-01"}, {"Spouse3", "John Smith"}, {"MarriageEnd3", "1980-01-01"}});
        const QString both = n("Sex=Female; Father=~; Mother=~; Spouses=John Smith[1990-10-01 ~]|Tom Brown[2001-01-01 ~]|"
                               "John Smith[1990-10-01 ~]; Children=; Siblings=");
        QTest::newRow("names the individual twice") << Records{johnWithEve(), twice} << n("Mary Jones") << both;
        // The record is found regardless of letter case, while John's slot and the list keep "mary
        // jones" as typed.
        QTest::newRow("found in other letter case") << Records{johnWithEve(), twice} << n("mary jones") << both;
    }
    void existingSpouse()
    {
        QFETCH(Records, family);
        QFETCH(QString, typed);
        QFETCH(QString, spouseAfter);
        KinshipRig rig(family, n("John Smith"));
        addSpouse(rig, typed, n("10/01/1990"), QString());
        QCOMPARE(linesOf(rig.w->listSpouse), (QStringList{n("Eve Old"), typed}));
        QCOMPARE(rig.brief(n("John Smith")),
                 n("Sex=Male; Father=~; Mother=~; Spouses=%1|%2[1990-10-01 ~]; Children=; Siblings=").arg(kEve, typed));
        QCOMPARE(rig.brief(n("Mary Jones")), spouseAfter);
        // The spouse had a record already, so the count must not grow.
        QCOMPARE(ReadNames(rig.path).size(), family.size());
        QCOMPARE(rig.currentName(), n("John Smith"));
    }

    // OK that does nothing: an empty name; a name already among the spouses, told.
    void okRefuses_data()
    {
        // A null prompt means that OK is expected to do nothing and show no message.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("prompt");
        QTest::newRow("blank name") << n("   ") << QString();
        // The leading blank shows that the name is compared after trimming; compared as typed, it
        // would not match Eve's.
        QTest::newRow("spouse already listed") << n(" Eve Old") << n("The current individual already has a spouse with the same name.");
    }
    void okRefuses()
    {
        QFETCH(QString, typed);
        QFETCH(QString, prompt);
        // Eve has a record here, so the last check can show that a refused OK leaves hers alone
        // too.
        KinshipRig rig({johnWithEve(), person("Eve Old", "Female")}, n("John Smith"));
        const QString before = rig.brief(n("John Smith"));
        bool stayedOpen = false;
        rig.on<frmSpouseInput>([&](frmSpouseInput& d) {
            d.tInputName->setText(typed);
            d.tStartDate->setText(n("10/01/1990"));
            d.cOK->click();
            // Read right after OK: the dialog must still be open with the entries exactly as
            // typed, including the leading blank, so they can be corrected.
            stayedOpen = d.isVisible() && d.tInputName->text() == typed && d.tStartDate->text() == n("10/01/1990");
            if (prompt.isEmpty()) {
                QVERIFY(msgbox_test::shown().isEmpty());
            } else {
                QVERIFY(lastMessage());
                QCOMPARE(lastMessage()->prompt, prompt);
                QCOMPARE(lastMessage()->title, n("Add a Spouse"));
                QCOMPARE(lastMessage()->icon, MsgIcon::Information);
            }
            // OK left the dialog open, so it has to be cancelled here for the click on cSpouse to
            // return.
            d.cCancel->click();
        });
        rig.w->cSpouse->click();
        QVERIFY(stayedOpen);
        QCOMPARE(linesOf(rig.w->listSpouse), QStringList{n("Eve Old")});
        QCOMPARE(rig.brief(n("John Smith")), before);
        QCOMPARE(rig.brief(n("Eve Old")), n("Sex=Female; Father=~; Mother=~; Spouses=; Children=; Siblings="));
    }

    void cancelWritesNothing_data()
    {
        QTest::addColumn<bool>("fromFrame");
        // Both ways out must have the same effect, so the rows share one test body.
        QTest::newRow("Cancel button") << false;
        QTest::newRow("frame close") << true;
    }
    void cancelWritesNothing()
    {
        QFETCH(bool, fromFrame);
        KinshipRig rig({johnWithEve()}, n("John Smith"));
        const QString before = rig.brief(n("John Smith"));
        bool escapeIgnored = false;
        rig.on<frmSpouseInput>([&](frmSpouseInput& d) {
            d.tInputName->setText(n("Mary Jones"));
            // Escape must not close the dialog, so visibility is read before the row's own way of
            // closing it is used.
            QTest::keyClick(&d, Qt::Key_Escape);
            escapeIgnored = d.isVisible();
            if (fromFrame)
                d.close();
            else
                d.cCancel->click();
        });
        rig.w->cSpouse->click();
        QVERIFY(escapeIgnored);
        QCOMPARE(linesOf(rig.w->listSpouse), QStringList{n("Eve Old")});
        // The date list must not gain a line either, as its lines run in step with those of the
        // spouse list.
        QCOMPARE(linesOf(rig.w->listDate).size(), 1);
        QCOMPARE(rig.brief(n("John Smith")), before);
        QCOMPARE(rig.brief(n("Mary Jones")), n("<none>"));
    }

    // The period dialog opens on the selected spouse, its name fixed, the dates taken
    // from the period line.
    void editDialogShape_data()
    {
        // The dates are given as stored; a null one is left out of the fixture, so the slot has no
        // such value.
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::newRow("both dates") << n("1990-10-01") << n("1999-12-31");
        QTest::newRow("start only") << n("1990-10-01") << QString();
        QTest::newRow("end only") << QString() << n("1999-12-31");
        QTest::newRow("no dates") << QString() << QString();
    }
    void editDialogShape()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        FixtureRecord john = johnWithEve();
        john.insert(n("Spouse2"), n("Mary Jones"));
        if (!start.isNull())
            john.insert(n("MarriageStart2"), start);
        if (!end.isNull())
            john.insert(n("MarriageEnd2"), end);
        KinshipRig rig({john}, n("John Smith"));
        // Rows count from zero, so row 1 is Mary in the second slot.
        rig.w->listSpouse->setCurrentRow(1);
        // Turns a stored date into the text of the dialog's field: "1990-10-01" gives
        // "10/01/1990", and a null date gives an empty field.
        auto shown = [](const QString& iso) { return iso.isNull() ? QString() : QDate::fromString(iso, Qt::ISODate).toString(n("MM/dd/yyyy")); };
        bool seen = false;
        rig.on<frmSpouseInput>([&](frmSpouseInput& d) {
            seen = true;
            QCOMPARE(d.windowTitle(), n("Add/Edit Spouse"));
            QCOMPARE(d.labSpouse->text(), n("Add/Edit marriage period between John Smith and Mary Jones"));
            QCOMPARE(d.tInputName->text(), n("Mary Jones"));
            // The spouse is fixed in this mode: neither typing nor the Select button may change
            // the name while a period is edited.
            QVERIFY(!d.tInputName->isEnabled());
            QVERIFY(!d.cIndividual->isEnabled());
            QVERIFY(d.cOK->isDefault());
            QCOMPARE(d.tStartDate->text(), shown(start));
            QCOMPARE(d.tEndDate->text(), shown(end));
            d.cCancel->click();
        });
        rig.w->cHEdit->click();
        QVERIFY(seen);
        // The mode keeps its value after the dialog closes, whereas the name and period handed to
        // the dialog are expected to be empty again.
        QCOMPARE(rig.st.InputMode, n("SpouseEdit"));
        QCOMPARE(rig.st.EditSpouseName, QString());
        QCOMPARE(rig.st.EditPeriodText, QString());
    }

    // A changed period lands on the individual's slot and on every slot of the spouse's
    // record that names the individual; the other slots keep theirs.
    void editPeriod_data()
    {
        // `line` is the new text in the date list; `stored` is expected in John's slot and in both
        // of Mary's slots for him.
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("stored");
        QTest::newRow("end emptied") << n("10/01/1990") << n("") << n("10/01/1990") + k14 << n("1990-10-01 ~");
        // Emptying both fields removes the period but keeps the marriage: the line becomes empty
        // and the names stay.
        QTest::newRow("both emptied") << n("") << n("") << n("") << n("~ ~");
        QTest::newRow("start emptied") << n("") << n("12/31/1999") << k14 + n("12/31/1999") << n("~ 1999-12-31");
        QTest::newRow("new dates") << n("2/3/1991") << n("4/5/2002") << n("02/03/1991") + k4 + n("04/05/2002")
                                   << n("1991-02-03 2002-04-05");
    }
    void editPeriod()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, line);
        QFETCH(QString, stored);
        KinshipRig rig(marriedToMary(), n("John Smith"));
        // Selecting in the date list must serve as well as selecting the spouse, because the
        // period button needs a selected spouse.
        rig.w->listDate->setCurrentRow(1); // the lists select together
        rig.on<frmSpouseInput>([&](frmSpouseInput& d) {
            d.tStartDate->setText(start);
            d.tEndDate->setText(end);
            d.cOK->click();
        });
        rig.w->cHEdit->click();
        QVERIFY(msgbox_test::shown().isEmpty());
        QCOMPARE(linesOf(rig.w->listSpouse), (QStringList{n("Eve Old"), n("Mary Jones")}));
        QCOMPARE(linesOf(rig.w->listDate), (QStringList{n("05/01/1960") + k4 + n("01/01/1970"), line}));
        QCOMPARE(rig.brief(n("John Smith")),
                 n("Sex=Male; Father=~; Mother=~; Spouses=%1|Mary Jones[%2]; Children=; Siblings=").arg(kEve, stored));
        // %1 appears twice and a single arg() fills both, so the two slots for John are held to
        // the same period. Tom's is written out because it must not change.
        QCOMPARE(rig.brief(n("Mary Jones")), n("Sex=Female; Father=~; Mother=~; Spouses=John Smith[%1]|Tom Brown[2001-01-01 ~]|"
                                               "John Smith[%1]; Children=; Siblings=")
                                                 .arg(stored));
        QCOMPARE(rig.currentName(), n("John Smith"));
    }

    void periodButtonRefuses_data()
    {
        QTest::addColumn<Records>("family");
        QTest::addColumn<QString>("prompt");
        // The two rows differ in their message: without any spouse the user is asked to enter one,
        // with an unselected one to select it.
        QTest::newRow("no spouse") << Records{person("John Smith", "Male")} << n("Enter John Smith's spouse first, please.");
        QTest::newRow("none selected") << Records{johnWithEve()} << n("Select John Smith's spouse first, please.");
    }
    void periodButtonRefuses()
    {
        QFETCH(Records, family);
        QFETCH(QString, prompt);
        KinshipRig rig(family, n("John Smith"));
        bool opened = false;
        // Cancels the dialog if it opens against expectation, so the test reports it through
        // `opened` and the click can return.
        rig.on<frmSpouseInput>([&](frmSpouseInput& d) {
            opened = true;
            d.cCancel->click();
        });
        rig.w->cHEdit->click();
        QVERIFY(!opened);
        QVERIFY(lastMessage());
        QCOMPARE(lastMessage()->prompt, prompt);
        QCOMPARE(lastMessage()->title, n("Period of Marriage"));
        QCOMPARE(lastMessage()->icon, MsgIcon::Information);
        QCOMPARE(lastMessage()->buttons, MsgButtons::OK);
    }

    // With five spouses no sixth is taken, and the periods can still be changed.
    void sixthSpouseRefused()
    {
        FixtureRecord john = person("John Smith", "Male");
        // Takes all five spouse slots, with no dates and no records for the wives.
        for (int k = 1; k <= 5; ++k)
            john.insert(QStringLiteral("Spouse%1").arg(k), QStringLiteral("Wife %1").arg(k));
        KinshipRig rig({john}, n("John Smith"));
        bool opened = false;
        rig.on<frmSpouseInput>([&](frmSpouseInput& d) {
            opened = true;
            d.cCancel->click();
        });
        rig.w->cSpouse->click();
        QVERIFY(!opened);
        QVERIFY(lastMessage());
        QCOMPARE(lastMessage()->prompt, n("There are already 5 spouses. This is the maxmum the program can handle for each record"));
        QCOMPARE(lastMessage()->title, n("Addition of Spouses"));
        QCOMPARE(lastMessage()->icon, MsgIcon::Information);
        // The handler above was not used, because the dialog did not open. It has to go before the
        // next handler is registered, or it could answer the period dialog below and cancel it.
        rig.dropPendingDialogs();

        // Row 4 is the fifth and last spouse, whose line is empty until the end date is typed.
        rig.w->listSpouse->setCurrentRow(4);
        rig.on<frmSpouseInput>([&](frmSpouseInput& d) {
            d.tEndDate->setText(n("12/31/1999"));
            d.cOK->click();
        });
        rig.w->cHEdit->click();
        QCOMPARE(rig.w->listDate->item(4)->text(), k14 + n("12/31/1999"));
        QCOMPARE(rig.brief(n("John Smith")), n("Sex=Male; Father=~; Mother=~; Spouses=Wife 1[~ ~]|Wife 2[~ ~]|Wife 3[~ ~]|"
                                               "Wife 4[~ ~]|Wife 5[~ 1999-12-31]; Children=; Siblings="));
        // Wife 5 had no record, so changing the period creates one: her sex is the opposite of
        // John's, and her first slot names him with the same dates.
        QCOMPARE(rig.brief(n("Wife 5")), n("Sex=Female; Father=~; Mother=~; Spouses=John Smith[~ 1999-12-31]; Children=; Siblings="));
    }

    // The spouse's record is refused: the error is told, the individual's slots are as
    // before the command, and the individual is current and shown as stored.
    void storeErrorStopsTheCommand()
    {
        KinshipRig rig({johnWithEve()}, n("John Smith"));
        // Refuses the spouse's record and not John's, so the error comes from the second person
        // the command has to write.
        rig.refuseRecord(n("Mary Jones"));
        addSpouse(rig, n("Mary Jones"), n("10/01/1990"), QString());
        QVERIFY(lastMessage());
        QVERIFY2(lastMessage()->prompt.contains(n("Database or disk is full.")), qPrintable(lastMessage()->prompt));
        QCOMPARE(lastMessage()->title, n("Lineary"));
        QCOMPARE(lastMessage()->icon, MsgIcon::None);
        // Eve is John's sole spouse again, so his new slot was taken back together with the failed
        // record.
        QCOMPARE(rig.brief(n("John Smith")),
                 n("Sex=Male; Father=~; Mother=~; Spouses=%1; Children=; Siblings=").arg(kEve));
        QCOMPARE(rig.brief(n("Mary Jones")), n("<none>"));
        QCOMPARE(rig.currentName(), n("John Smith"));
        // Both lists are back to one line, so the form shows what is stored and not what was
        // typed.
        QCOMPARE(linesOf(rig.w->listSpouse), QStringList{n("Eve Old")});
        QCOMPARE(rig.w->listDate->count(), 1);
    }
};

QTEST_MAIN(TestSpouses)
#include "tst_spouses.moc"
