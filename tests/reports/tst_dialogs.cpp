// The two report dialogs: their state, the date boxes that follow the focus, the checks
// of OK and exactly what they hand the report engine, and what the user is told.
#include "mainview/Module1.h"
#include "app/frmMain.h"
#include "platform/MsgBox.h"
#include "reports/frmBirthReport.h"
#include "reports/frmReports.h"
#include "tests/reports/ReportFixture.h"

#include <QAction>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace reportfixture;
using namespace Qt::StringLiterals;
using Log = QList<reportengine_test::Setting>;

namespace {

// The order matters: visibleOf reports names in this order, and the tests compare its result with
// lists written the same way. Each name must exist in both dialogs, as the lookup result is used
// without a null check.
const QStringList kRangeBoxes{u"MKEarlier"_s, u"LabEarlier"_s, u"MKLater"_s, u"LabLater"_s, u"MKStart"_s,
                              u"LabStart"_s, u"MKEnd"_s, u"LabEnd"_s, u"labAnd"_s};

// A widget counts as visible only once its window is shown too, so an empty result says something
// only about a dialog that is already open.
QStringList visibleOf(QWidget& d)
{
    QStringList out;
    for (const QString& n : kRangeBoxes)
        if (d.findChild<QWidget*>(n)->isVisible())
            out << n;
    return out;
}

// An option button reacts to clicks on its circle and caption only, not on the whole
// width it may have in its frame.
void clickOption(QAbstractButton* option)
{
    QTest::mouseClick(option, Qt::LeftButton, Qt::NoModifier, QPoint(8, option->height() / 2));
}

// Keeps the order and repeats of the settings but drops their values, so a test can ask whether an
// action was logged, how often, and after which settings.
QStringList roles(const Log& log)
{
    QStringList out;
    for (const auto& s : log)
        out << s.role;
    return out;
}

} // namespace

// Drives the detailed and the birthday report dialog with clicks and keys, then checks the
// widgets, the recorded engine settings, the recorded message boxes and the text of the PDF.
// Before each data row, init builds a new program folder, family file and main window; cleanup
// takes them down again. Most tests get a dialog from the dialog helper, choose a range, type
// dates and press OK. The engine log and the message list are shared by the whole program, so they
// are cleared before the part a test measures.
class TestReportDialogs : public QObject {
    Q_OBJECT
    QuietDialogs quiet_;
    std::unique_ptr<TestProgramDir> program_;
    std::unique_ptr<AppState> state_;
    std::unique_ptr<frmMain> main_;
    QString family_, pdf_;

    // The main window with `path` open as the user would have opened it.
    void openFamily(const QString& path, const QString& caption, const QString& chosen)
    {
        // Replaces the state a previous main window was built on, so main_ has to be empty when
        // this is called: init finds it so after cleanup, and dataFileOfTheFamily resets it
        // itself.
        state_ = std::make_unique<AppState>();
        main_ = std::make_unique<frmMain>(*state_);
        main_->show();
        main_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(main_.get()));
        QVERIFY(main_->OpenDB(path));
        main_->setWindowTitle(caption);
        // Set apart from the path that was opened, so that a test can let the file dialog name
        // another file than the family on screen.
        main_->CMDialog1.FileName = chosen;
        EnableRecordControls(*main_);
        ClearRecordView(*main_);
        ShowRecord(*main_);
    }

    // Returns the dialog shown and, if the window system allows, active. The caller owns it and
    // lets it go before cleanup destroys the main window it was built on.
    std::unique_ptr<ReportRangeDialog> dialog(bool birthday)
    {
        std::unique_ptr<ReportRangeDialog> d;
        if (birthday)
            d = std::make_unique<frmBirthReport>(*main_);
        else
            d = std::make_unique<frmReports>(*main_);
        d->show();
        // The window system may still be busy activating the main window: ask until the
        // dialog is the active window, as focus events only reach the active one.
        const bool active = QTest::qWaitFor([&] {
            // Repeated on every poll, since a single request can be lost while another window is
            // being activated.
            if (QApplication::activeWindow() != d.get())
                d->activateWindow();
            return QApplication::activeWindow() == d.get();
        });
        // Only a warning, because QVERIFY returns without a value and cannot be used in a function
        // that returns the dialog. A later focus check then fails with this line in the output as
        // the clue.
        if (!active)
            qWarning("the report dialog did not become active");
        return d;
    }

    OptionButton* range(ReportRangeDialog& d, const QString& which)
    {
        return d.findChild<OptionButton*>(which);
    }

    // Types from the first position of the mask, wherever the cursor was, so that 19480309 fills
    // the box as 1948, 03, 09. Setting the focus directly also reaches the end date box, which no
    // option click selects.
    void type(MaskEdBox* box, const QString& digits)
    {
        box->setFocus();
        box->setCursorPosition(0);
        QTest::keyClicks(box, digits);
    }

private slots:
    // Runs before every data row. The family file has to exist before the window opens it, and the
    // message list and engine log are cleared last so that nothing from the opening counts in a
    // test.
    void init()
    {
        program_ = std::make_unique<TestProgramDir>();
        family_ = program_->file(u"family.mdb"_s);
        pdf_ = program_->file(u"preview.pdf"_s);
        WriteFamilyFile(family_, family());
        openFamily(family_, family_, family_);
        msgbox_test::clear();
        reportengine_test::enable(pdf_);
        reportengine_test::clear();
    }

    void cleanup()
    {
        reportengine_test::disable();
        reportengine_test::clear();
        // The window goes before the state it was built on, and the folder goes last, after
        // everything that was working with the files in it.
        main_.reset();
        state_.reset();
        program_.reset();
    }

    void opening_data()
    {
        QTest::addColumn<bool>("birthday");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("heading");
        QTest::newRow("detailed") << false << u"Print Detailed Report"_s << u"Detailed Report of Family Members"_s;
        QTest::newRow("birthday") << true << u"Print Birthday Report"_s << u"Birthday Report of Family Members"_s;
    }

    void opening()
    {
        QFETCH(bool, birthday);
        QFETCH(QString, caption);
        QFETCH(QString, heading);
        auto d = dialog(birthday);
        QCOMPARE(d->windowTitle(), caption);
        QCOMPARE(d->Label1->text(), heading);
        QCOMPARE(d->Label1->font().pointSizeF(), 9.75);
        QVERIFY(d->Label1->font().bold());
        QCOMPARE(d->Frame1->title(), u"Records included:"_s);
        QCOMPARE((QStringList{d->optEarlier->text(), d->optLater->text(), d->optBetween->text(), d->optAll->text()}),
                 (QStringList{u"Born in or earlier than ..."_s, u"Born in or later than ..."_s, u"Born between ..."_s, u"All"_s}));
        QVERIFY(d->optAll->isChecked());
        // With "All" chosen no date is needed, so none of the nine range widgets may show.
        QVERIFY(visibleOf(*d).isEmpty());
        QCOMPARE(d->optBetween->font().pointSizeF(), 8.25);
        QVERIFY(d->optBetween->font().bold() && d->labAnd->font().bold() && d->cmdOK->font().bold());
        QVERIFY(!d->LabStart->font().bold());
        QCOMPARE(d->MKStart->Mask(), u"####, ##, ##"_s);
        QCOMPARE(d->MKStart->PromptChar(), QLatin1Char('_'));
        QCOMPARE(d->MKStart->toolTip(), u"Enter the start date"_s);
        QCOMPARE(d->MKEnd->toolTip(), u"Enter the end date"_s);
        QCOMPARE(d->MKEarlier->toolTip(), u"Enter a date"_s);
        QCOMPARE(d->LabEnd->text(), u"(yyyy, mm, dd)"_s);
        QCOMPARE(d->cmdOK->text(), u"&OK"_s);
        QCOMPARE(d->cmdOK->toolTip(), u"Print the report"_s);
        QVERIFY(d->cmdOK->isDefault());
        QCOMPARE(d->cmdCancel->text(), u"&Cancel"_s);
        QVERIFY(d->cmdCancel->x() < d->cmdOK->x());
        QVERIFY(!(d->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        auto* sort = d->findChild<QGroupBox*>(u"frameSort"_s);
        // The sort frame belongs to the detailed report only. This check also guards the block
        // below, which uses the pointer for that dialog without testing it again.
        QCOMPARE(sort != nullptr, !birthday);
        if (auto* r = qobject_cast<frmReports*>(d.get())) {
            QCOMPARE(sort->title(), u"Records sorted by:"_s);
            QCOMPARE((QStringList{r->optNameA->text(), r->optNameZ->text(), r->optDate0->text(), r->optDate9->text()}),
                     (QStringList{u"Name (A -> Z)"_s, u"Name (Z -> A)"_s, u"Born date (1900 ->1999)"_s, u"Born date (1999 ->1900)"_s}));
            QVERIFY(r->optNameA->isChecked());
        }
    }

    // Each row lists the clicks in order, then the widgets that must be left showing and the one
    // with the focus. A range option passes the focus on to its first date box; "All" has no box
    // and keeps it. The two-click rows show that the boxes of the earlier choice disappear.
    void clickingAnOption_data()
    {
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<QStringList>("visible");
        QTest::addColumn<QString>("focus");
        QTest::newRow("earlier") << QStringList{u"optEarlier"_s} << QStringList{u"MKEarlier"_s, u"LabEarlier"_s} << u"MKEarlier"_s;
        QTest::newRow("later") << QStringList{u"optLater"_s} << QStringList{u"MKLater"_s, u"LabLater"_s} << u"MKLater"_s;
        QTest::newRow("between") << QStringList{u"optBetween"_s}
                                 << QStringList{u"MKStart"_s, u"LabStart"_s, u"MKEnd"_s, u"LabEnd"_s, u"labAnd"_s} << u"MKStart"_s;
        QTest::newRow("between, then all") << QStringList{u"optBetween"_s, u"optAll"_s} << QStringList{} << u"optAll"_s;
        QTest::newRow("earlier, then later") << QStringList{u"optEarlier"_s, u"optLater"_s} << QStringList{u"MKLater"_s, u"LabLater"_s}
                                             << u"MKLater"_s;
    }

    void clickingAnOption()
    {
        QFETCH(QStringList, clicks);
        QFETCH(QStringList, visible);
        QFETCH(QString, focus);
        // Both dialogs must behave alike, so each row is run on one and then the other; the first
        // is destroyed before the second opens.
        for (bool birthday : {false, true}) {
            auto d = dialog(birthday);
            for (const QString& c : clicks)
                clickOption(range(*d, c));
            QVERIFY(range(*d, clicks.last())->isChecked());
            QCOMPARE(visibleOf(*d), visible);
            QCOMPARE(QApplication::focusWidget()->objectName(), focus);
        }
    }

    // Changing the range only hides a date box and must not empty it, so a user who switches back
    // finds the date typed before.
    void hiddenBoxKeepsItsDate()
    {
        auto d = dialog(false);
        clickOption(d->optEarlier);
        QTest::keyClicks(d->MKEarlier, u"19480309"_s);
        clickOption(d->optAll);
        QVERIFY(!d->MKEarlier->isVisible());
        clickOption(d->optEarlier);
        QVERIFY(d->MKEarlier->isVisible());
        QCOMPARE(d->MKEarlier->Text(), u"1948, 03, 09"_s);
    }

    void arrowKeysChooseAndKeepTheFocus()
    {
        auto d = dialog(true);
        d->optAll->setFocus();
        // The options run earlier, later, between, all, so Up from the last one chooses "between".
        QTest::keyClick(d->optAll, Qt::Key_Up);
        QVERIFY(d->optBetween->isChecked());
        // Unlike a click, an arrow key must leave the focus on the option; if it jumped to the
        // start date box, the next arrow key could not move on through the options.
        QCOMPARE(QApplication::focusWidget(), d->optBetween);
        // The five are the two date boxes, their two format labels and the word between them.
        QCOMPARE(visibleOf(*d).size(), 5);
    }

    void dateBoxTyping_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("text");
        QTest::newRow("eight digits") << u"19480309"_s << u"1948, 03, 09"_s;
        // Refused letters take up no position: of 19ab48x0 the digits 1, 9, 4, 8 and 0 remain,
        // which fill the year and the first place of the month.
        QTest::newRow("letters are refused") << u"19ab48x0"_s << u"1948, 0_, __"_s;
        QTest::newRow("nothing typed") << QString() << u"____, __, __"_s;
    }

    void dateBoxTyping()
    {
        QFETCH(QString, keys);
        QFETCH(QString, text);
        auto d = dialog(false);
        clickOption(d->optLater);
        QTest::keyClicks(d->MKLater, keys);
        QCOMPARE(d->MKLater->Text(), text);
    }

    void escapeStaysOpenEnterPressesOK()
    {
        auto d = dialog(false);
        // Escape closes an ordinary QDialog, so this holds the dialogs to a different rule. The
        // key goes to whichever widget has the focus, as a real one would.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(d->isVisible());
        QVERIFY(!roles(reportengine_test::log()).contains(u"Action"_s));
        clickOption(d->optEarlier);
        QTest::keyClicks(d->MKEarlier, u"19480309"_s);
        // Return is pressed inside the date box, not on the button, so it must get through to the
        // default button.
        QTest::keyClick(d->MKEarlier, Qt::Key_Return);
        QVERIFY(roles(reportengine_test::log()).contains(u"Action"_s));
        QVERIFY(d->isVisible());
    }

    // The dates sit on the limits to show that both ends are included: Anna Berg, born 1948-03-09,
    // is in "earlier" for that day, and Carl Dahl, born a day later, is not. Between 1900-01-01
    // and 1949-12-31, Eva Fors and Gustav Holm are on the limits and stay, while Lena Moberg and
    // Ida Jansson fall one day outside. Karl Lund has no birth date and appears only under "All".
    void stringsHandedToTheEngine_data()
    {
        QTest::addColumn<bool>("birthday");
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("sortOption");
        QTest::addColumn<QString>("sort");
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QStringList>("names");
        const QString all = QString();
        QTest::newRow("detailed, all, A to Z")
            << false << u"optAll"_s << QString() << QString() << u"optNameA"_s << u"+{Individual.Name}"_s << all
            << QStringList{u"Anna Berg"_s, u"Carl Dahl"_s, u"Eva Fors"_s, u"Gustav Holm"_s, u"Ida Jansson"_s, u"Karl Lund"_s, u"Lena Moberg"_s};
        QTest::newRow("detailed, earlier, Z to A")
            << false << u"optEarlier"_s << u"19480309"_s << QString() << u"optNameZ"_s << u"-{Individual.Name}"_s
            << u"{Individual.BirthDay} <= date(1948, 03, 09)"_s << QStringList{u"Lena Moberg"_s, u"Eva Fors"_s, u"Anna Berg"_s};
        QTest::newRow("detailed, later, 1900 to 1999")
            << false << u"optLater"_s << u"19480310"_s << QString() << u"optDate0"_s << u"+{Individual.BirthDay}"_s
            << u"{Individual.BirthDay} >= date(1948, 03, 10)"_s << QStringList{u"Carl Dahl"_s, u"Gustav Holm"_s, u"Ida Jansson"_s};
        QTest::newRow("detailed, between, 1999 to 1900")
            << false << u"optBetween"_s << u"19000101"_s << u"19491231"_s << u"optDate9"_s << u"-{Individual.BirthDay}"_s
            << u"{Individual.BirthDay} in date(1900, 01, 01) to date(1949, 12, 31)"_s
            << QStringList{u"Gustav Holm"_s, u"Carl Dahl"_s, u"Anna Berg"_s, u"Eva Fors"_s};
        // The birthday report goes by month and day, not by year: 1 January, 9 March, 10 March, 31
        // December, and the record without a date last. On a shared day the names are in
        // alphabetical order, so Gustav Holm (1949) comes before Lena Moberg (1899).
        QTest::newRow("birthday, all") << true << u"optAll"_s << QString() << QString() << QString() << QString() << all
                                       << QStringList{u"Eva Fors"_s, u"Ida Jansson"_s, u"Anna Berg"_s, u"Carl Dahl"_s,
                                                      u"Gustav Holm"_s, u"Lena Moberg"_s, u"Karl Lund"_s};
        QTest::newRow("birthday, earlier") << true << u"optEarlier"_s << u"19480309"_s << QString() << QString() << QString()
                                           << u"{Individual.BirthDay} <= date(1948, 03, 09)"_s
                                           << QStringList{u"Eva Fors"_s, u"Anna Berg"_s, u"Lena Moberg"_s};
        // Dates in the wrong order are not refused: the range is handed over as typed, matches
        // nobody, and the report is printed without names.
        QTest::newRow("birthday, start after end") << true << u"optBetween"_s << u"19491231"_s << u"19000101"_s << QString() << QString()
                                                   << u"{Individual.BirthDay} in date(1949, 12, 31) to date(1900, 01, 01)"_s
                                                   << QStringList{};
    }

    void stringsHandedToTheEngine()
    {
        QFETCH(bool, birthday);
        QFETCH(QString, option);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, sortOption);
        QFETCH(QString, sort);
        QFETCH(QString, formula);
        QFETCH(QStringList, names);
        auto d = dialog(birthday);
        clickOption(range(*d, option));
        if (!first.isEmpty())
            type(option == u"optLater"_s ? d->MKLater : option == u"optEarlier"_s ? d->MKEarlier
                                                                                  : d->MKStart,
                 first);
        if (!second.isEmpty())
            type(d->MKEnd, second);
        if (!sortOption.isEmpty())
            clickOption(d->findChild<QRadioButton*>(sortOption));
        // Cleared just before OK, so the log holds only what this one press sends.
        reportengine_test::clear();
        QTest::mouseClick(d->cmdOK, Qt::LeftButton);

        // The engine must receive its settings in exactly this order, with the action last, since
        // that is what starts the report. The sort field is left out altogether for the birthday
        // report, whereas the selection formula is expected even when it is empty.
        Log expected{{u"Destination"_s, 0}, {u"DataFile0"_s, family_}, {u"TemplateFile"_s, birthday ? u"birthday.rpt"_s : u"Indlist.rpt"_s}};
        if (!sort.isEmpty())
            expected.append({u"SortField0"_s, sort});
        expected.append({u"SelectionFormula"_s, formula});
        expected.append({u"Action"_s, 1});
        const Log& log = reportengine_test::log();
        // Comparing the roles first also proves that both lists are equally long, so the loop
        // below cannot read past the end of the expected one.
        QCOMPARE(roles(log), roles(expected));
        for (qsizetype i = 0; i < log.size(); ++i)
            QCOMPARE(log[i].value, expected[i].value);
        QVERIFY(msgbox_test::shown().isEmpty());
        // Checks the printed result as well as the settings: which people are in the PDF, and in
        // what order they first appear.
        QCOMPARE(namesInOrder(pdfText(pdf_), familyNames()), names);
        QVERIFY(d->isVisible());
    }

    // Covers an empty box, an unfinished date, 30 February and month 13. For "between" the focus
    // goes to the start box even if only the end date is wrong, as in the row with 1949 as its
    // end.
    void invalidDateKeepsTheFocus_data()
    {
        QTest::addColumn<bool>("birthday");
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("focus");
        QTest::newRow("later left empty") << false << u"optLater"_s << QString() << QString() << u"MKLater"_s;
        QTest::newRow("earlier, no such day") << false << u"optEarlier"_s << u"19480230"_s << QString() << u"MKEarlier"_s;
        QTest::newRow("between, end incomplete") << false << u"optBetween"_s << u"19000101"_s << u"1949"_s << u"MKStart"_s;
        QTest::newRow("between, start wrong") << true << u"optBetween"_s << u"19001301"_s << u"19491231"_s << u"MKStart"_s;
        QTest::newRow("birthday, earlier empty") << true << u"optEarlier"_s << QString() << QString() << u"MKEarlier"_s;
    }

    void invalidDateKeepsTheFocus()
    {
        QFETCH(bool, birthday);
        QFETCH(QString, option);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, focus);
        auto d = dialog(birthday);
        clickOption(range(*d, option));
        MaskEdBox* firstBox = option == u"optLater"_s ? d->MKLater : option == u"optEarlier"_s ? d->MKEarlier
                                                                                               : d->MKStart;
        if (!first.isEmpty())
            type(firstBox, first);
        if (!second.isEmpty())
            type(d->MKEnd, second);
        // Moves the focus away from the date boxes first; otherwise it could still be in the
        // expected box from the typing, and the check would prove nothing. The click() below does
        // not move the focus itself.
        d->cmdOK->setFocus();
        reportengine_test::clear();
        d->cmdOK->click();
        QCOMPARE(QApplication::focusWidget()->objectName(), focus);
        QVERIFY(msgbox_test::shown().isEmpty());
        // Other settings may already have been logged by then, so only the formula and the action
        // are ruled out.
        QVERIFY(!roles(reportengine_test::log()).contains(u"SelectionFormula"_s));
        QVERIFY(!roles(reportengine_test::log()).contains(u"Action"_s));
        QVERIFY(!QFile::exists(pdf_));
    }

    void noRangeChosen()
    {
        auto d = dialog(false);
        for (QRadioButton* o : {d->optEarlier, d->optLater, d->optBetween, d->optAll}) {
            // A checked option in an exclusive group ignores setChecked(false), so exclusivity has
            // to go before all four can be cleared.
            o->setAutoExclusive(false);
            o->setChecked(false);
        }
        d->cmdOK->click();
        QCOMPARE(msgbox_test::shown().size(), 1);
        const auto& m = msgbox_test::shown().first();
        QCOMPARE(m.prompt, u"Select an option, please"_s);
        QCOMPARE(m.title, u"Print Report"_s);
        QCOMPARE(m.icon, MsgIcon::Information);
        QCOMPARE(m.buttons, MsgButtons::OK);
        QVERIFY(!roles(reportengine_test::log()).contains(u"Action"_s));
    }

    // In the expected text %1 stands for the program folder, which is new for each row and is
    // filled in by the test. An empty removeTemplate leaves the templates alone, and a dataFile
    // other than family.mdb is the name the open family is moved to.
    void engineFailureIsShown_data()
    {
        QTest::addColumn<bool>("birthday");
        QTest::addColumn<QString>("removeTemplate");
        QTest::addColumn<QString>("dataFile");
        QTest::addColumn<QString>("text");
        QTest::newRow("detailed template missing") << false << u"Indlist.rpt"_s << u"family.mdb"_s
                                                   << u"Cannot find the report template \"Indlist.rpt\" in the program folder %1."_s;
        QTest::newRow("birthday template missing") << true << u"birthday.rpt"_s << u"family.mdb"_s
                                                   << u"Cannot find the report template \"birthday.rpt\" in the program folder %1."_s;
        QTest::newRow("family file moved away while open") << false << QString() << u"moved away.mdb"_s
                                                           << u"Cannot find the data file \"%1/family.mdb\"."_s;
    }

    void engineFailureIsShown()
    {
        QFETCH(bool, birthday);
        QFETCH(QString, removeTemplate);
        QFETCH(QString, dataFile);
        QFETCH(QString, text);
        if (!removeTemplate.isEmpty())
            QVERIFY(QFile::remove(program_->file(removeTemplate)));
        if (dataFile != u"family.mdb"_s)
            QVERIFY(QFile::rename(family_, program_->file(dataFile)));
        // Opened only after the file is gone, so opening the dialog must work all the same and the
        // failure must wait for OK.
        auto d = dialog(birthday);
        d->cmdOK->click();
        QCOMPARE(msgbox_test::shown().size(), 1);
        const auto& m = msgbox_test::shown().first();
        QCOMPARE(m.prompt, text.arg(program_->path()));
        QCOMPARE(m.title, u"Lineary"_s);
        QCOMPARE(m.icon, MsgIcon::None);
        QCOMPARE(m.buttons, MsgButtons::OK);
        // A failed report leaves the dialog open, so the user can try again, and leaves no PDF
        // behind.
        QVERIFY(d->isVisible());
        QVERIFY(!QFile::exists(pdf_));
    }

    void dataFileOfTheFamily_data()
    {
        QTest::addColumn<bool>("unsaved");
        QTest::newRow("unsaved new family: its work file") << true;
        QTest::newRow("saved family: its own file, not the one the file dialog names") << false;
    }

    void dataFileOfTheFamily()
    {
        QFETCH(bool, unsaved);
        const QString work = program_->file(u"Untitled.mdb"_s);
        const QString saved = program_->file(u"Saved as.mdb"_s);
        // The old window must go before openFamily replaces the state it was built on.
        main_.reset();
        WriteFamilyFile(work, {{{u"Name"_s, u"Nora New"_s}}});
        WriteFamilyFile(saved, {{{u"Name"_s, u"Sam Saved"_s}}});
        // In both cases the file dialog names family_, so a report that took its data file from
        // there would print the wrong people.
        if (unsaved)
            openFamily(work, work, family_); // the file dialog still names the family opened before
        else
            openFamily(saved, saved, family_);
        for (bool birthday : {false, true}) {
            auto d = dialog(birthday);
            reportengine_test::clear();
            d->cmdOK->click();
            // Entry 1 is the data file, because the destination is logged before it.
            QCOMPARE(reportengine_test::log().at(1).value.toString(), unsaved ? work : saved);
            // Both dialogs write to the same PDF, so it is read inside the loop, before the next
            // pass replaces it.
            const QString text = pdfText(pdf_);
            QCOMPARE(text.contains(u"Nora New"_s), unsaved);
            QCOMPARE(text.contains(u"Sam Saved"_s), !unsaved);
        }
    }

    void okTwicePrintsTwiceAndKeepsTheChoices()
    {
        auto d = dialog(false);
        auto* r = static_cast<frmReports*>(d.get());
        clickOption(r->optNameZ);
        clickOption(d->optLater);
        QTest::keyClicks(d->MKLater, u"19480310"_s);
        QTest::mouseClick(d->cmdOK, Qt::LeftButton);
        // Without this, the file from the first press would satisfy the existence check below even
        // if the second press printed nothing.
        QVERIFY(QFile::remove(pdf_));
        QTest::mouseClick(d->cmdOK, Qt::LeftButton);
        // The log is not cleared between the presses, so it has to hold one action for each.
        QCOMPARE(roles(reportengine_test::log()).count(u"Action"_s), 2);
        QVERIFY(QFile::exists(pdf_));
        QVERIFY(d->isVisible());
        QVERIFY(r->optNameZ->isChecked() && d->optLater->isChecked());
        QCOMPARE(d->MKLater->Text(), u"1948, 03, 10"_s);
        QTest::mouseClick(d->cmdCancel, Qt::LeftButton);
        QVERIFY(!d->isVisible());
    }

    void menuCommandsOpenTheDialogs_data()
    {
        QTest::addColumn<bool>("birthday");
        QTest::newRow("Detailed report") << false;
        QTest::newRow("Birthday report") << true;
    }

    void menuCommandsOpenTheDialogs()
    {
        QFETCH(bool, birthday);
        QString seen;
        bool modal = false;
        // Has to be set up before the command is triggered, because the modal dialog holds up the
        // test until it is closed. The handler notes what it sees and then cancels; if no dialog
        // appears, the title stays empty and the comparison fails.
        whenModal<ReportRangeDialog>([&](ReportRangeDialog& d) {
            seen = d.windowTitle();
            modal = d.isModal();
            d.cmdCancel->click();
        });
        (birthday ? main_->munBirthday : main_->mnuDetail)->trigger();
        QCOMPARE(seen, birthday ? u"Print Birthday Report"_s : u"Print Detailed Report"_s);
        QVERIFY(modal);
    }
};

QTEST_MAIN(TestReportDialogs)
#include "tst_dialogs.moc"
