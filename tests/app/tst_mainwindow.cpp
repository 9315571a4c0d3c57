// The main window: its controls, menus and start-up state, and the record view.
#include "mainview/Module1.h"
#include "mainview/RecordLists.h"
#include "app/frmAbout.h"
#include "app/frmMain.h"
#include "db/Schema.h"
#include "platform/Help.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QComboBox>
#include <QDate>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QPointer>
#include <QTest>

namespace {

// Drives the main window with simulated input and direct calls, and compares what its widgets show
// with expected texts, colours and positions. Some tests build a bare window with no family open;
// the others go through windowOn, which writes fixture records to a new file, opens it and shows
// one of them. A test with a _data partner runs once for each row added there and fetches the
// columns by name, so both must agree on names and types. The free functions turn list contents,
// labels and drawn pixels into values that can be compared.
QStringList lines(const QListWidget* l)
{
    // A blank line in the list comes out as an empty string and keeps its place, so a list with an
    // empty first line differs from one that starts with the second name.
    QStringList out;
    for (int i = 0; i < l->count(); ++i)
        out << l->item(i)->text();
    return out;
}

// The literals are decoded as UTF-8, so a non-ASCII text such as "Malmö" compares correctly
// whatever the system's own encoding is.
QString n(const char* s) { return QString::fromUtf8(s); }

// The match is on the whole text, leading blanks included, and the first label found wins. The
// result is null when no label fits, so callers check it before use.
QLabel* labelWithText(const QWidget& w, const QString& text)
{
    for (QLabel* l : w.findChildren<QLabel*>())
        if (l->text() == text)
            return l;
    return nullptr;
}

// The first and last columns holding ink in `area` of `widget` as drawn, split at the
// widest gap: two runs of text ("From" and "To", or a start and an end date), in
// coordinates of `top`.
std::pair<std::pair<int, int>, std::pair<int, int>> twoInkRuns(QWidget* widget, const QRect& area, const QWidget* top)
{
    const QImage img = widget->grab(area).toImage();
    // The top-left pixel is taken as the background colour, so `area` has to start on an empty
    // spot; ink there would turn the measurement round.
    const QColor paper = img.pixelColor(0, 0);
    QList<int> ink;
    // Columns are scanned from left to right and each is recorded at most once, so `ink` is sorted
    // and free of duplicates. The gap search below depends on that.
    for (int x = 0; x < img.width(); ++x)
        for (int y = 0; y < img.height(); ++y)
            if (qAbs(img.pixelColor(x, y).lightness() - paper.lightness()) > 60) {
                // One pixel whose lightness differs from the background by more than 60, on a
                // scale of 0 to 255, makes the column count as ink; fainter edge smoothing is
                // ignored.
                ink << x;
                break;
            }
    // Two runs need at least two ink columns. With fewer, the result is all zeros.
    if (ink.size() < 2)
        return {};
    // `gapAt` is the index of the first column after the widest gap. For ink at 3, 4, 5, 20, 21
    // the steps are 1, 1, 15, 1, so gapAt ends as 3 and the runs are 3 to 5 and 20 to 21. Of
    // equally wide gaps the first is kept.
    qsizetype gapAt = 1;
    for (qsizetype i = 1; i < ink.size(); ++i)
        if (ink[i] - ink[i - 1] > ink[gapAt] - ink[gapAt - 1])
            gapAt = i;
    // Image columns count from the left edge of `area`, so adding this origin moves them into the
    // coordinates of `top`. `top` has to be an ancestor of `widget` for mapTo to work.
    const int origin = widget->mapTo(top, area.topLeft()).x();
    return {{origin + ink.first(), origin + ink[gapAt - 1]}, {origin + ink[gapAt], origin + ink.last()}};
}

} // namespace

// Qt Test runs the private slots one after another on a single object, so the temporary directory
// and the file counter are shared by all tests, while each test builds its own AppState and
// window.
class TestMainWindow : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    QuietDialogs quiet_;

    // Opens `records` in a fresh window and shows the record named `shown`.
    std::unique_ptr<frmMain> windowOn(AppState& st, const QList<FixtureRecord>& records, const QString& shown)
    {
        // The counter is raised before use, giving f1.mdb, f2.mdb and so on, so no call meets a
        // file that an earlier test wrote in the shared directory.
        const QString path = dir_.filePath(QStringLiteral("f%1.mdb").arg(++files_));
        WriteFamilyFile(path, records);
        // Callers declare their AppState before they receive this window, so the window is
        // destroyed first and the state it was built on is still there.
        auto w = std::make_unique<frmMain>(st);
        w->show();
        w->activateWindow();
        // QVERIFY returns without a value and so cannot be used in this function. A window that
        // stays inactive gives just a warning, and the test goes on.
        if (!QTest::qWaitForWindowActive(w.get()))
            qWarning("main window did not become active");
        // When the family does not open, the window is returned with no record looked up or shown,
        // and the caller's own comparisons have to catch it.
        if (!w->OpenDB(path))
            return w;
        // The order matters: ShowRecord is given no name, so the record it shows depends on where
        // FindIndividual has left the window's recordset.
        EnableRecordControls(*w);
        FindIndividual(w->rs(), shown);
        ClearRecordView(*w);
        ShowRecord(*w);
        return w;
    }
    int files_ = 0;

private slots:
    // The window is constructed but neither shown nor given a family, so these are the values set
    // up by construction alone.
    void startUpState()
    {
        AppState st;
        frmMain w(st);
        QCOMPARE(w.windowTitle(), QStringLiteral("Lineary"));
        QCOMPARE(w.HelpFile, QStringLiteral("LinearyHelp.HLP"));
        QCOMPARE(w.cboSex->count(), 2);
        QCOMPARE(w.cboSex->itemText(0), QStringLiteral("Male"));
        QCOMPARE(w.cboSex->itemText(1), QStringLiteral("Female"));
        // The box holds two entries yet shows neither: an unknown sex has to look different from
        // "Male", the first entry.
        QVERIFY(w.cboSex->currentText().isEmpty());
        QVERIFY(w.mnuFile->menuAction()->isEnabled());
        QVERIFY(w.mnuHelp->menuAction()->isEnabled());
        QVERIFY(!w.mnuRecord->menuAction()->isEnabled());
        QVERIFY(!w.mnuReports->menuAction()->isEnabled());
        // The name box differs from the other record controls: it is enabled from the start but
        // cannot be typed in, while the controls in the loop below are disabled.
        QVERIFY(w.tName->isEnabled());
        QVERIFY(w.tName->isReadOnly());
        // The casts give the braced list one element type; without them the mixed pointer types
        // would not compile. The object name is printed on failure to tell which control was
        // enabled.
        for (QWidget* c : {static_cast<QWidget*>(w.cIndividual), static_cast<QWidget*>(w.cboSex),
                           static_cast<QWidget*>(w.cParents), static_cast<QWidget*>(w.listParent),
                           static_cast<QWidget*>(w.tBornDate), static_cast<QWidget*>(w.tBornPlace),
                           static_cast<QWidget*>(w.tDeadDate), static_cast<QWidget*>(w.tDeadPlace),
                           static_cast<QWidget*>(w.cSibling), static_cast<QWidget*>(w.listSibling),
                           static_cast<QWidget*>(w.cChild), static_cast<QWidget*>(w.listChild),
                           static_cast<QWidget*>(w.cSpouse), static_cast<QWidget*>(w.cHEdit),
                           static_cast<QWidget*>(w.listSpouse), static_cast<QWidget*>(w.listDate),
                           static_cast<QWidget*>(w.tNote)})
            QVERIFY2(!c->isEnabled(), qPrintable(c->objectName()));
        // The window can be minimised but not maximised.
        QVERIFY(w.windowFlags() & Qt::WindowMinimizeButtonHint);
        QVERIFY(!(w.windowFlags() & Qt::WindowMaximizeButtonHint));
    }

    void enableAndDisableRecordControls()
    {
        AppState st;
        frmMain w(st);
        EnableRecordControls(w);
        QVERIFY(w.mnuRecord->menuAction()->isEnabled());
        QVERIFY(w.mnuReports->menuAction()->isEnabled());
        QVERIFY(w.cIndividual->isEnabled());
        QVERIFY(w.tNote->isEnabled());
        // The name box is already enabled at start-up, so it is switched off by hand first;
        // otherwise the next check could not show that EnableRecordControls turns it on.
        w.tName->setEnabled(false);
        EnableRecordControls(w);
        QVERIFY(w.tName->isEnabled());
        DisableRecordControls(w);
        QVERIFY(w.tName->isEnabled()); // left as it was
        QVERIFY(!w.cIndividual->isEnabled());
        QVERIFY(!w.listDate->isEnabled());
        QVERIFY(!w.mnuRecord->menuAction()->isEnabled());
        QVERIFY(w.mnuFile->menuAction()->isEnabled());
        QVERIFY(w.mnuClear->isEnabled());
    }

    void menus_data()
    {
        // Each row gives a menu title and its expected lines, written as caption, bar and
        // shortcut, in menu order.
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QStringList>("items"); // caption|shortcut, "-" for a separator
        QTest::newRow("Database file") << QStringLiteral("&Database file")
                                       << QStringList{n("&Open|Ctrl+O"), n("-"), n("&New|Ctrl+N"), n("-"),
                                                      n("&Save as|Ctrl+S"), n("-"), n("&Exit|Ctrl+E")};
        // "&Delete|" has nothing after the bar because that line has no shortcut of its own. The
        // entries of the Delete menu are checked by the next row.
        QTest::newRow("Individual") << QStringLiteral("&Individual")
                                    << QStringList{n("&Delete|"), n("-"), n("&Find|Ctrl+F"), n("-"), n("&Kin Chart|Ctrl+K")};
        QTest::newRow("Delete") << QStringLiteral("&Delete")
                                << QStringList{n("&Current individual|Ctrl+C"), n("-"), n("Selected individ&ual|Ctrl+U"),
                                               n("-"), n("A&ll individuals|Ctrl+L")};
        QTest::newRow("Reports") << QStringLiteral("&Reports")
                                 << QStringList{n("&Detailed report|Ctrl+D"), n("-"), n("&Birthday report|Ctrl+B")};
        QTest::newRow("Help") << QStringLiteral("&Help") << QStringList{n("&Help|Ctrl+H"), n("-"), n("&About|Ctrl+A")};
    }

    void menus()
    {
        QFETCH(QString, menu);
        QFETCH(QStringList, items);
        AppState st;
        frmMain w(st);
        QMenu* m = nullptr;
        // findChildren searches the whole tree below the window, so submenus such as "&Delete" are
        // found by title just like the menus of the menu bar.
        for (QMenu* candidate : w.findChildren<QMenu*>())
            if (candidate->title() == menu)
                m = candidate;
        QVERIFY(m);
        QStringList got;
        // toString gives the portable form of a shortcut, such as "Ctrl+O", which does not change
        // with the platform or the language.
        for (QAction* a : m->actions())
            got << (a->isSeparator() ? QStringLiteral("-") : a->text() + QLatin1Char('|') + a->shortcut().toString());
        // Commands added by later features may stand among these; the given ones keep their order.
        QStringList filtered;
        // Commands that are not expected are dropped but separators stay, which can leave two in a
        // row. Open, -, Extra, -, New becomes Open, -, -, New here, and the collapsing step below
        // makes it Open, -, New.
        for (const QString& g : got)
            if (g == QLatin1String("-") || items.contains(g))
                filtered << g;
        filtered.removeAll(QString());
        // Separators left at the end, after extra commands there were dropped, are removed, since
        // the expected lists end with a command.
        while (!filtered.isEmpty() && filtered.last() == QLatin1String("-"))
            filtered.removeLast();
        QStringList collapsed;
        // A separator is skipped when the last line kept is one too. One at the very start is
        // kept, so the menu still has to begin with an expected command.
        for (const QString& g : filtered)
            if (!(g == QLatin1String("-") && !collapsed.isEmpty() && collapsed.last() == QLatin1String("-")))
                collapsed << g;
        QCOMPARE(collapsed, items);
    }

    void controlTextsAndColours()
    {
        AppState st;
        frmMain w(st);
        QCOMPARE(w.cIndividual->text(), QStringLiteral("In&dividual"));
        QVERIFY(w.cIndividual->isDefault());
        QCOMPARE(w.cIndividual->toolTip(), QStringLiteral("Add/View an individual record"));
        // These five buttons all read "Add", so the tooltip is what tells them apart.
        const QList<QPair<QPushButton*, QString>> adds{{w.cParents, n("Add parents")},
                                                       {w.cSibling, n("Add a brother/sister")},
                                                       {w.cSpouse, n("Add a spouse")},
                                                       {w.cHEdit, n("Add/Edit marriage period")},
                                                       {w.cChild, n("Add a child")}};
        for (const auto& [b, tip] : adds) {
            QCOMPARE(b->text(), QStringLiteral("Add"));
            QCOMPARE(b->toolTip(), tip);
        }
        for (QListWidget* l : {w.listParent, w.listSibling, w.listSpouse, w.listChild})
            QCOMPARE(l->toolTip(), QStringLiteral("Double-click on an individual to view the record"));
        QVERIFY(w.listDate->toolTip().isEmpty());
        // The captions are separate labels, so a screen reader depends on these names to announce
        // the fields. The period list carries the same spaced text as its heading label.
        const QList<QPair<QWidget*, QString>> names{
            {w.tName, n("Name")}, {w.cboSex, n("Sex")}, {w.labAge, n("Age")}, {w.listParent, n("Parents")}, {w.listSibling, n("Brothers/Sisters")}, {w.listSpouse, n("Spouses")}, {w.listDate, n(" From               To")}, {w.listChild, n("Children")}, {w.tNote, n("Remarks")}, {w.tBornDate, n("Born date")}, {w.tBornPlace, n("Born place")}, {w.tDeadDate, n("Dead date")}, {w.tDeadPlace, n("Dead place")}};
        for (const auto& [c, name] : names)
            QCOMPARE(c->accessibleName(), name);
        QCOMPARE(w.frameBorn->title(), QStringLiteral("Born"));
        QCOMPARE(w.frameDead->title(), QStringLiteral("Dead"));
        for (QWidget* box : {static_cast<QWidget*>(w.tBornDate), static_cast<QWidget*>(w.listSibling), static_cast<QWidget*>(w.tNote)}) {
            QCOMPARE(box->palette().color(QPalette::Base), QColor(192, 192, 192));
            QCOMPARE(box->palette().color(QPalette::Text), QColor(0, 128, 128));
        }
        QCOMPARE(w.tName->palette().color(QPalette::Text), QColor(0, 0, 192));
        QCOMPARE(w.tName->font().pointSizeF(), 9.75);
        // The texts of all labels are gathered once, and the loop below asks whether each fixed
        // caption is among them. Position and number are not checked, and a missing caption is
        // printed by name.
        const QStringList labels = [&] {
            QStringList l;
            for (QLabel* lab : w.findChildren<QLabel*>())
                l << lab->text();
            return l;
        }();
        for (const char* fixed : {"Name", "Sex", "Age", "Parents", "Father", "Mother", "Date", "Place", "Brothers/Sisters",
                                  "Spouses", " From               To", "Children", "Remarks", "Lineary"})
            QVERIFY2(labels.contains(n(fixed)), fixed);
    }

    void altDOpensTheDatabaseFileMenu()
    {
        AppState st;
        frmMain w(st);
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // This makes the test meaningful: "In&dividual" claims Alt+D as well, and once the button
        // is enabled the menu has to win over it.
        EnableRecordControls(w);
        QTest::keyClick(&w, Qt::Key_D, Qt::AltModifier);
        // The check is repeated until the menu appears or the time runs out, so it does not depend
        // on the menu being open as soon as the key returns.
        QTRY_VERIFY(w.mnuFile->isVisible());
        // An open menu is a popup that takes mouse and keyboard input, so it is closed before the
        // test ends.
        w.mnuFile->hide();
    }

    void helpShowsTheProgramsHelpPage()
    {
        TestProgramDir pd;
        AppState st;
        frmMain w(st);
        w.mnuHelp1_Click();
        // The page shown is the HTML file in the program directory, while the dialog object still
        // records the .HLP name and command 3. Both sides are checked.
        QCOMPARE(help_test::lastShownPage(), pd.file(QStringLiteral("LinearyHelp.html")));
        QCOMPARE(w.CMDialog1.HelpFile, QStringLiteral("app\\LinearyHelp.HLP"));
        QCOMPARE(w.CMDialog1.HelpCommand, 3);
        // The help window is a top-level window, found here by its title and closed so that it is
        // not left open for the tests that follow.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->windowTitle() == QLatin1String("Lineary Help"))
                top->close();
    }

    void helpWindowClosesFromTheKeyboard_data()
    {
        QTest::addColumn<QKeySequence>("keys");
        QTest::newRow("Escape") << QKeySequence(Qt::Key_Escape);
        QTest::newRow("Ctrl+W") << QKeySequence(Qt::CTRL | Qt::Key_W);
    }
    void helpWindowClosesFromTheKeyboard()
    {
        QFETCH(QKeySequence, keys);
        TestProgramDir pd;
        AppState st;
        frmMain w(st);
        w.mnuHelp1_Click();
        // QPointer becomes null when the window is deleted. The final check can thus accept either
        // outcome of closing, deleted or just hidden, without touching a dangling pointer.
        QPointer<QWidget> help = help_test::window();
        QVERIFY(help);
        QVERIFY(QTest::qWaitForWindowActive(help));
        // Key presses normally go to the widget with the focus, so the keys are sent there. The
        // window itself gets them when nothing inside it has the focus.
        QTest::keySequence(help->focusWidget() ? help->focusWidget() : help.data(), keys);
        QTRY_VERIFY(!help || !help->isVisible());
    }

    void aboutBox()
    {
        AppState st;
        frmMain w(st);
        bool seen = false;
        // The handler is registered before the command is given, because it has to act while the
        // box is open; its click on OK is what answers the box.
        whenModal<frmAbout>([&](frmAbout& a) {
            seen = true;
            QStringList texts;
            for (QLabel* l : a.findChildren<QLabel*>())
                texts << l->text();
            QCOMPARE(a.windowTitle(), QStringLiteral("About Lineary"));
            QVERIFY(texts.contains(QStringLiteral("Version 1.1")));
            QVERIFY(texts.contains(QStringLiteral("for Windows 95")));
            QVERIFY(a.cOK->isDefault());
            QCOMPARE(a.cOK->text(), QStringLiteral("&OK"));
            QTest::mouseClick(a.cOK, Qt::LeftButton);
        });
        w.mnuAbout_Click();
        // Without this flag the test would pass even if the box did not appear, since the checks
        // inside the handler would simply not run.
        QVERIFY(seen);
    }

    void recordView_data()
    {
        QTest::addColumn<FixtureRecord>("record");
        QTest::addColumn<QStringList>("parents");
        QTest::addColumn<QStringList>("children");
        QTest::addColumn<QStringList>("spouses");
        QTest::addColumn<QStringList>("periods");
        QTest::addColumn<QString>("age");
        const QString me = QStringLiteral("Eva Lind");
        // The age of a living person depends on the current year, so the expected text is worked
        // out when the test runs.
        const int year = QDate::currentDate().year();
        QTest::newRow("no relatives, no dates")
            << FixtureRecord{{n("Name"), me}} << QStringList{} << QStringList{} << QStringList{} << QStringList{} << QString();
        // As soon as one parent is known the list has two lines, father first. A missing father
        // leaves an empty line, so the mother stays on the second; with no parents at all the list
        // is empty.
        QTest::newRow("mother only, father Null")
            << FixtureRecord{{n("Name"), me}, {n("Mother"), n("Ida Lind")}} << QStringList{QString(), n("Ida Lind")}
            << QStringList{} << QStringList{} << QStringList{} << QString();
        QTest::newRow("father empty text reads as empty line")
            << FixtureRecord{{n("Name"), me}, {n("Father"), QString()}, {n("Mother"), n("Ida Lind")}}
            << QStringList{QString(), n("Ida Lind")} << QStringList{} << QStringList{} << QStringList{} << QString();
        QTest::newRow("father only")
            << FixtureRecord{{n("Name"), me}, {n("Father"), n("Per Lind")}} << QStringList{n("Per Lind"), QString()}
            << QStringList{} << QStringList{} << QStringList{} << QString();
        // Child3 is not set, so reading ends there: A and B are shown, while D in slot 4 and O in
        // slot 15 are not.
        QTest::newRow("children stop at the first Null slot")
            << FixtureRecord{{n("Name"), me}, {n("Child1"), n("A")}, {n("Child2"), n("B")}, {n("Child4"), n("D")}, {n("Child15"), n("O")}}
            << QStringList{} << QStringList{n("A"), n("B")} << QStringList{} << QStringList{} << QString();
        QTest::newRow("Child1 Null hides every child")
            << FixtureRecord{{n("Name"), me}, {n("Child2"), n("B")}} << QStringList{} << QStringList{} << QStringList{}
            << QStringList{} << QString();
        // Each spouse has a line in the period list, so the two lists match row by row. Dates are
        // month first; a missing start or end leaves blanks in its place, and a spouse with
        // neither date, like S4, gets an empty line.
        QTest::newRow("period lines")
            << FixtureRecord{{n("Name"), me},
                             {n("Spouse1"), n("S1")},
                             {n("MarriageStart1"), QDate(1970, 5, 1)},
                             {n("MarriageEnd1"), QDate(1980, 12, 31)},
                             {n("Spouse2"), n("S2")},
                             {n("MarriageStart2"), QDate(1981, 1, 2)},
                             {n("Spouse3"), n("S3")},
                             {n("MarriageEnd3"), QDate(1999, 3, 4)},
                             {n("Spouse4"), n("S4")}}
            << QStringList{} << QStringList{} << QStringList{n("S1"), n("S2"), n("S3"), n("S4")}
            << QStringList{n("05/01/1970    12/31/1980"), n("01/02/1981              "), n("              03/04/1999"), QString()}
            << QString();
        // Just the years are subtracted, whether or not the birthday has passed: in 2030 this
        // gives " 80" even in January. The leading blank stands where a minus sign would go.
        QTest::newRow("age to this year")
            << FixtureRecord{{n("Name"), me}, {n("BirthDay"), QDate(1950, 6, 15)}} << QStringList{} << QStringList{}
            << QStringList{} << QStringList{} << QStringLiteral(" %1").arg(year - 1950);
        // From 31 December 1950 to 2 January 2000 is 49 full years, but 2000 - 1950 gives 50, and
        // that is what the view shows.
        QTest::newRow("age at death, years only")
            << FixtureRecord{{n("Name"), me}, {n("BirthDay"), QDate(1950, 12, 31)}, {n("DeathDay"), QDate(2000, 1, 2)}}
            << QStringList{} << QStringList{} << QStringList{} << QStringList{} << QStringLiteral(" 50");
        // A negative result is shown as it is, not hidden or cut to zero: 2000 - 2005 gives "-5",
        // with the minus in place of the leading blank.
        QTest::newRow("death before birth")
            << FixtureRecord{{n("Name"), me}, {n("BirthDay"), QDate(2005, 1, 1)}, {n("DeathDay"), QDate(2000, 1, 1)}}
            << QStringList{} << QStringList{} << QStringList{} << QStringList{} << QStringLiteral("-5");
        QTest::newRow("death without birth shows no age")
            << FixtureRecord{{n("Name"), me}, {n("DeathDay"), QDate(2000, 1, 2)}} << QStringList{} << QStringList{}
            << QStringList{} << QStringList{} << QString();
    }

    void recordView()
    {
        QFETCH(FixtureRecord, record);
        QFETCH(QStringList, parents);
        QFETCH(QStringList, children);
        QFETCH(QStringList, spouses);
        QFETCH(QStringList, periods);
        QFETCH(QString, age);
        AppState st;
        // The file holds this one record, so the relatives it names have no records of their own;
        // the lists have to be filled from the names stored in the record itself.
        auto w = windowOn(st, {record}, record.value(n("Name")).toString());
        QCOMPARE(w->tName->text(), record.value(n("Name")).toString());
        QCOMPARE(lines(w->listParent), parents);
        QCOMPARE(lines(w->listChild), children);
        QCOMPARE(lines(w->listSpouse), spouses);
        QCOMPARE(lines(w->listDate), periods);
        QCOMPARE(w->labAge->text(), age);
    }

    void ownFieldsAreShown()
    {
        AppState st;
        // The dates have single-digit days and months, so the checks below cover both the padding
        // and the order: 5 June 1950 has to read 06/05/1950.
        auto w = windowOn(st, {FixtureRecord{{n("Name"), n("Eva Lind")}, {n("Sex"), n("Female")}, {n("BirthDay"), QDate(1950, 6, 5)}, {n("BornPlace"), n("Malmö")}, {n("DeathDay"), QDate(2010, 1, 2)}, {n("DeadPlace"), QString()}, {n("Remark"), n("line one\nline two")}, {n("Sibling1"), n("Ola Lind")}, {n("Sibling2"), n("Kai Lind")}}},
                          n("Eva Lind"));
        QCOMPARE(w->cboSex->currentText(), n("Female"));
        QCOMPARE(w->tBornDate->text(), n("06/05/1950"));
        QCOMPARE(w->tBornPlace->text(), n("Malmö"));
        QCOMPARE(w->tDeadDate->text(), n("01/02/2010"));
        QCOMPARE(w->tDeadPlace->text(), QString());
        QCOMPARE(w->tNote->toPlainText(), n("line one\nline two"));
        QCOMPARE(lines(w->listSibling), (QStringList{n("Ola Lind"), n("Kai Lind")}));
        ClearRecordView(*w);
        for (QLineEdit* e : {w->tName, w->tBornDate, w->tBornPlace, w->tDeadDate, w->tDeadPlace})
            QVERIFY(e->text().isEmpty());
        QVERIFY(w->cboSex->currentText().isEmpty());
        QVERIFY(w->tNote->toPlainText().isEmpty());
        QVERIFY(w->labAge->text().isEmpty());
        for (QListWidget* l : {w->listParent, w->listSibling, w->listChild, w->listSpouse, w->listDate})
            QCOMPARE(l->count(), 0);
    }

    void doubleClickShowsTheRelative_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("shown");
        QTest::newRow("child") << n("listChild") << 0 << n("Tom Lind");
        QTest::newRow("mother") << n("listParent") << 1 << n("Ida Lind");
        QTest::newRow("empty father line shows the same again") << n("listParent") << 0 << n("Eva Lind");
        QTest::newRow("spouse") << n("listSpouse") << 0 << n("Bo Ek");
        // "Nobody Here" is named as a sibling but has no record in the fixture, so the window
        // stays on Eva.
        QTest::newRow("relative without a record") << n("listSibling") << 0 << n("Eva Lind");
    }

    void doubleClickShowsTheRelative()
    {
        QFETCH(QString, list);
        QFETCH(int, row);
        QFETCH(QString, shown);
        AppState st;
        auto w = windowOn(st,
                          {FixtureRecord{{n("Name"), n("Eva Lind")}, {n("Mother"), n("Ida Lind")}, {n("Child1"), n("Tom Lind")}, {n("Spouse1"), n("Bo Ek")}, {n("Sibling1"), n("Nobody Here")}},
                           FixtureRecord{{n("Name"), n("Ida Lind")}, {n("Child1"), n("Eva Lind")}},
                           FixtureRecord{{n("Name"), n("Tom Lind")}, {n("Mother"), n("Eva Lind")}},
                           FixtureRecord{{n("Name"), n("Bo Ek")}, {n("Spouse1"), n("Eva Lind")}}},
                          n("Eva Lind"));
        auto* l = w->findChild<QListWidget*>(list);
        QVERIFY(l);
        // visualItemRect answers in the coordinates of the viewport, which is why both clicks go
        // to the viewport and not to the list widget.
        const QRect r = l->visualItemRect(l->item(row));
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(l->viewport(), Qt::LeftButton, {}, r.center());
        QCOMPARE(w->tName->text(), shown);
        // The recordset has to move together with the view; otherwise the window would show one
        // person while standing on another's record.
        QCOMPARE(w->rs().field(schema::Name).toString(), shown);
    }

    void spouseAndPeriodListsSelectTheSameLine()
    {
        AppState st;
        auto w = windowOn(st, {FixtureRecord{{n("Name"), n("Eva Lind")}, {n("Spouse1"), n("A")}, {n("Spouse2"), n("B")}, {n("Spouse3"), n("C")}}},
                          n("Eva Lind"));
        // The link is tested in both directions and with different rows, 2 and then 1, so the
        // second check cannot pass on the selection left by the first. No marriage dates are
        // stored, yet the period list has a line for each spouse.
        QTest::mouseClick(w->listSpouse->viewport(), Qt::LeftButton, {}, w->listSpouse->visualItemRect(w->listSpouse->item(2)).center());
        QCOMPARE(w->listDate->currentRow(), 2);
        QTest::mouseClick(w->listDate->viewport(), Qt::LeftButton, {}, w->listDate->visualItemRect(w->listDate->item(1)).center());
        QCOMPARE(w->listSpouse->currentRow(), 1);
    }

    // The "Father" and "Mother" labels stand level with their lines, and the words of the
    // period heading over the start and the end dates.
    void captionsStandOverWhatTheyName()
    {
        AppState st;
        auto w = windowOn(st, {FixtureRecord{{n("Name"), n("Eva Lind")}, {n("Father"), n("Olof Lind")}, {n("Mother"), n("Mia Lind")}, {n("Spouse1"), n("Per Ek")}, {n("MarriageStart1"), QDate(1970, 6, 1)}, {n("MarriageEnd1"), QDate(1990, 2, 3)}}},
                          n("Eva Lind"));
        QCOMPARE(w->listParent->count(), 2);
        for (int line : {0, 1}) {
            QLabel* label = labelWithText(*w, line == 0 ? n("Father") : n("Mother"));
            QVERIFY(label);
            // The label and the list line have different parents, so both centres are mapped to
            // the window before they are compared. One pixel of difference is allowed, as centres
            // are rounded to whole pixels.
            const int labelY = label->mapTo(w.get(), label->rect().center()).y();
            const QRect item = w->listParent->visualItemRect(w->listParent->item(line));
            const int lineY = w->listParent->viewport()->mapTo(w.get(), item.center()).y();
            QVERIFY2(qAbs(labelY - lineY) <= 1, qPrintable(n("line %1: label at %2, line at %3").arg(line).arg(labelY).arg(lineY)));
        }

        QLabel* heading = labelWithText(*w, n(" From               To"));
        QVERIFY(heading);
        QCOMPARE(w->listDate->item(0)->text(), n("06/01/1970    02/03/1990"));
        // The widest gap in the heading is the run of blanks between its two words, and in the
        // date line the four blanks between the dates, so both split into a left and a right run.
        const auto [from, to] = twoInkRuns(heading, heading->rect(), w.get());
        const auto [start, end] = twoInkRuns(w->listDate->viewport(), w->listDate->visualItemRect(w->listDate->item(0)), w.get());
        // The word has to lie wholly within the width of its date; touching the edges is allowed.
        // With a start date at 10 to 70, "From" at 10 to 40 passes and at 9 to 39 fails.
        QVERIFY2(from.first >= start.first && from.second <= start.second,
                 qPrintable(n("From %1-%2, start date %3-%4").arg(from.first).arg(from.second).arg(start.first).arg(start.second)));
        QVERIFY2(to.first >= end.first && to.second <= end.second,
                 qPrintable(n("To %1-%2, end date %3-%4").arg(to.first).arg(to.second).arg(end.first).arg(end.second)));
    }

    // Enter that a box or list leaves alone presses "In&dividual"; a focused button takes it
    // itself; the remarks keep Enter for a new line. No family is open, so the buttons'
    // commands do nothing and only the presses are counted.
    void enterPressesIndividual_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("pressed"); // the button Enter pressed, or "" for none
        QTest::newRow("name box") << n("tName") << n("cIndividual");
        QTest::newRow("sex box") << n("cboSex") << n("cIndividual");
        QTest::newRow("birth date") << n("tBornDate") << n("cIndividual");
        QTest::newRow("death place") << n("tDeadPlace") << n("cIndividual");
        QTest::newRow("brothers and sisters, no line") << n("listSibling") << n("cIndividual");
        QTest::newRow("period list") << n("listDate") << n("cIndividual");
        QTest::newRow("a focused Add button") << n("cSibling") << n("cSibling");
        QTest::newRow("remarks: a new line") << n("tNote") << QString();
    }
    void enterPressesIndividual()
    {
        QFETCH(QString, control);
        QFETCH(QString, pressed);
        AppState st;
        frmMain w(st);
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        EnableRecordControls(w);
        QHash<QString, int> presses;
        // Every button in the window is watched, not just the expected one, so a second button
        // reacting to the same key would show up in the count.
        for (QPushButton* b : w.findChildren<QPushButton*>())
            connect(b, &QPushButton::clicked, &w, [&presses, b] { ++presses[b->objectName()]; });
        QWidget* target = w.findChild<QWidget*>(control);
        QVERIFY(target);
        // A widget can take the focus only when it is enabled and its window is active, which is
        // why the activation and EnableRecordControls come first.
        target->setFocus(Qt::TabFocusReason);
        QVERIFY(target->hasFocus());
        // Return on the main keyboard and Enter on the keypad are different keys in Qt. Both are
        // sent, so the button has to be pressed twice.
        QTest::keyClick(target, Qt::Key_Return);
        QTest::keyClick(target, Qt::Key_Enter, Qt::KeypadModifier);
        if (pressed.isEmpty()) {
            // An entry is created only when a button is clicked, so an empty table means that no
            // button was pressed. The two line breaks are one for each key.
            QVERIFY(presses.isEmpty());
            QCOMPARE(w.tNote->toPlainText(), n("\n\n"));
        } else {
            // Comparing the whole list of keys shows that the expected button was pressed and no
            // other.
            QCOMPARE(presses.keys(), QStringList{pressed});
            QCOMPARE(presses.value(pressed), 2);
        }
    }

    // Enter or Space on a selected line of a relation list walks to that relative.
    void keysOnARelativesLineWalkThere_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("line");
        // The key is stored as an int to keep the column a plain type, and is turned back into
        // Qt::Key when it is sent.
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("shown");
        QTest::newRow("mother by Enter") << n("listParent") << 1 << int(Qt::Key_Return) << n("Mia Lind");
        QTest::newRow("brother by Space") << n("listSibling") << 0 << int(Qt::Key_Space) << n("Bo Lind");
        QTest::newRow("child by keypad Enter") << n("listChild") << 0 << int(Qt::Key_Enter) << n("Ada Ek");
        QTest::newRow("spouse by Space") << n("listSpouse") << 0 << int(Qt::Key_Space) << n("Per Ek");
    }
    void keysOnARelativesLineWalkThere()
    {
        QFETCH(QString, list);
        QFETCH(int, line);
        QFETCH(int, key);
        QFETCH(QString, shown);
        AppState st;
        // Each relative that a row walks to has a record of its own, since a name without one
        // would leave the window on Eva.
        auto w = windowOn(st,
                          {FixtureRecord{{n("Name"), n("Eva Lind")}, {n("Father"), n("Olof Lind")}, {n("Mother"), n("Mia Lind")}, {n("Sibling1"), n("Bo Lind")}, {n("Child1"), n("Ada Ek")}, {n("Spouse1"), n("Per Ek")}},
                           FixtureRecord{{n("Name"), n("Mia Lind")}}, FixtureRecord{{n("Name"), n("Bo Lind")}},
                           FixtureRecord{{n("Name"), n("Ada Ek")}}, FixtureRecord{{n("Name"), n("Per Ek")}}},
                          n("Eva Lind"));
        auto* l = w->findChild<QListWidget*>(list);
        QVERIFY(l);
        l->setFocus(Qt::TabFocusReason);
        // Making the line current also has to select it, which the next check confirms, because
        // the keys act on a selected line.
        l->setCurrentRow(line);
        QVERIFY(l->currentItem()->isSelected());
        // A real keypad Enter arrives with the keypad modifier, so it is added for that key alone.
        QTest::keyClick(l, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        QCOMPARE(w->tName->text(), shown);
        QCOMPARE(w->rs().field(schema::Name).toString(), shown);
    }

    // The window has a fixed frame: it keeps the size its form needs, which the form fills.
    void fixedFrame()
    {
        AppState st;
        frmMain w(st);
        w.show();
        // The size is read after the window has appeared, when its layout has been applied.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QSize size = w.size();
        QCOMPARE(w.minimumSize(), size);
        QCOMPARE(w.maximumSize(), size);
        // Equal minimum and maximum sizes make Qt hold any resize to that size, so asking for 200
        // by 150 more pixels has to change nothing.
        w.resize(size + QSize(200, 150));
        QCOMPARE(w.size(), size);
        // Matching bottom right corners mean that the form leaves no empty strip at the right or
        // the bottom of the window.
        QCOMPARE(w.centralWidget()->geometry().bottomRight(), w.rect().bottomRight());
        QVERIFY(!(w.windowFlags() & Qt::WindowMaximizeButtonHint));
    }

    void listContains_data()
    {
        // The comparison is exact: a difference in case or a trailing blank makes it another name.
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("contained");
        QTest::newRow("exact") << QStringList{n("John Smith")} << n("John Smith") << true;
        QTest::newRow("other case") << QStringList{n("John Smith")} << n("john smith") << false;
        QTest::newRow("outer blank") << QStringList{n("John Smith")} << n("John Smith ") << false;
        QTest::newRow("empty list") << QStringList{} << n("John Smith") << false;
        QTest::newRow("last line") << QStringList{n("A"), n("B"), n("C")} << n("C") << true;
    }

    void listContains()
    {
        // Inside this test the fetched variable `lines` hides the helper function of the same
        // name.
        QFETCH(QStringList, lines);
        QFETCH(QString, name);
        QFETCH(bool, contained);
        QListWidget l;
        l.addItems(lines);
        QCOMPARE(ListContains(name, &l), contained);
    }
};

// The generated main creates the application object that widgets need before it runs the tests.
// The include after it is required because the Q_OBJECT class is declared in this source file, not
// in a header.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
