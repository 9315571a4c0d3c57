// The kin chart window on real family files: what each box shows after loading, walking
// the family by double-click, printing into a PDF file and saving the chart.
#include "mainview/Module1.h"
#include "app/frmMain.h"
#include "chart/ChartColours.h"
#include "chart/ChartOutput.h"
#include "chart/ChartView.h"
#include "chart/frmChart.h"
#include "db/Schema.h"
#include "platform/CommonDialog.h"
#include "platform/MsgBox.h"
#include "tests/support/DiskFullAt.h"
#include "tests/support/TestSupport.h"

#include <QAccessible>
#include <QAction>
#include <QFile>
#include <QImage>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

using chart::BoxId;
namespace cc = chartcolour;

namespace {

// The expected state of one chart box, as loadsBoxes() compares it with the model. The name is
// looked up by boxNamed(), so it has to be spelled as in chart::boxLayouts().
struct BoxExpect {
    QString box; // the box's name: "tD1", "tS(0)", "tS0"
    QString text;
    quint32 fore;
    quint32 back;
};

// The sex is a QVariant rather than a string so that a row can pass an invalid one for a person
// whose sex is not recorded.
FixtureRecord person(const QString& name, const QVariant& sex, std::initializer_list<std::pair<const char*, QVariant>> more = {})
{
    FixtureRecord r{{QStringLiteral("Name"), name}, {QStringLiteral("Sex"), sex}};
    for (const auto& [col, v] : more)
        r.insert(QLatin1String(col), v);
    return r;
}

// With the group "Slot " the number starts at character 5, which is how
// placesSlotsAlternatelyOutwards() reads it back: "Slot 12" gives 12.
QString slotName(const char* group, int k) { return QStringLiteral("%1%2").arg(QLatin1String(group)).arg(k); }

// John Smith's family: records for most relatives, none for some, so every way a box
// is filled shows up.
QList<FixtureRecord> smithFamily()
{
    // George Smith, Emma Stone, Henry Jones, Old Clark, Ada Clark, Nobody Smith and Lily Smith are
    // named by others but have no record of their own, and the double-click tests rely on that.
    // John has to stay Robert's first child, because the walk there and back returns to him
    // through the first child's box. Links need not be mutual: Kate's record does not name John.
    return {
        person(QStringLiteral("John Smith"), QStringLiteral("Male"),
               {{"Father", QStringLiteral("Robert Smith")}, {"Mother", QStringLiteral("Mary Jones")}, {"Sibling1", QStringLiteral("Ann Smith")}, {"Sibling2", QStringLiteral("Paul Smith")}, {"Sibling3", QStringLiteral("Nobody Smith")}, {"Spouse1", QStringLiteral("Kate Smith")}, {"Child1", QStringLiteral("Tom Smith")}, {"Child2", QStringLiteral("Lily Smith")}}),
        person(QStringLiteral("Robert Smith"), QStringLiteral("Male"),
               {{"Father", QStringLiteral("William Smith")}, {"Mother", QStringLiteral("Anna Brown")}, {"Spouse1", QStringLiteral("Mary Jones")}, {"Child1", QStringLiteral("John Smith")}, {"Child2", QStringLiteral("Ann Smith")}, {"Child3", QStringLiteral("Paul Smith")}}),
        person(QStringLiteral("Mary Jones"), QStringLiteral("Female"),
               {{"Father", QStringLiteral("Henry Jones")}, {"Mother", QStringLiteral("Lucy Clark")}}),
        person(QStringLiteral("William Smith"), QStringLiteral("Male"),
               {{"Father", QStringLiteral("George Smith")}, {"Mother", QStringLiteral("Emma Stone")}}),
        person(QStringLiteral("Anna Brown"), QStringLiteral("Female")),
        person(QStringLiteral("Lucy Clark"), QStringLiteral("Female"),
               {{"Father", QStringLiteral("Old Clark")}, {"Mother", QStringLiteral("Ada Clark")}}),
        person(QStringLiteral("Ann Smith"), QStringLiteral("Female")),
        person(QStringLiteral("Paul Smith"), QStringLiteral("Male")),
        person(QStringLiteral("Kate Smith"), QStringLiteral("Female")),
        person(QStringLiteral("Tom Smith"), QStringLiteral("Male"),
               {{"Father", QStringLiteral("John Smith")}, {"Mother", QStringLiteral("Kate Smith")}}),
    };
}

// Every box with the state a fresh chart gives it when nothing fills it: grey, and the
// design text colour.
QHash<QString, BoxExpect> emptyChart()
{
    // Keyed by box name so that a row can override single boxes. The general state goes in first
    // and the ancestors' text colours are then set on top. A name in the two arrays that is no box
    // would make operator[] add an entry with an empty name, on which boxNamed() stops the
    // program.
    QHash<QString, BoxExpect> e;
    const char* blue[] = {"tD1", "tD3", "tD5", "tD7", "tB1", "tB3", "tA1"};
    const char* red[] = {"tD2", "tD4", "tD6", "tD8", "tB2", "tB4", "tA2"};
    for (const chart::BoxLayout& l : chart::boxLayouts())
        e.insert(QLatin1String(l.name), {QLatin1String(l.name), QString(), cc::WindowText, cc::EmptyBox});
    // The ancestors' boxes carry their colour even while empty: the odd ones and tA1 are the
    // fathers' places, the even ones and tA2 the mothers'.
    for (const char* n : blue)
        e[QLatin1String(n)].fore = cc::Male;
    for (const char* n : red)
        e[QLatin1String(n)].fore = cc::Female;
    return e;
}

// Gives the expectation for the whole chart, not just for the boxes a row mentions, so a box
// filled by mistake fails the test as well. The hash is taken by value, which leaves the caller's
// base unchanged for the next row.
QList<BoxExpect> withChanges(QHash<QString, BoxExpect> all, const QList<BoxExpect>& changes)
{
    // A change replaces the whole entry, colours included, so each one has to state the text and
    // both colours.
    for (const BoxExpect& c : changes)
        all[c.box] = c;
    QList<BoxExpect> out = all.values();
    // The order of a QHash's values is not fixed. Sorting by name makes the first box reported as
    // wrong the same from run to run.
    std::sort(out.begin(), out.end(), [](const BoxExpect& a, const BoxExpect& b) { return a.box < b.box; });
    return out;
}

BoxId boxNamed(const QString& name)
{
    for (const chart::BoxLayout& l : chart::boxLayouts())
        if (QLatin1String(l.name) == name)
            return l.id;
    // An unknown name is a mistake in the test data, not a result of the chart, so the whole
    // program ends here. As qFatal() does not return, no return value is needed after it.
    qFatal("no box named %s", qPrintable(name));
}

// Writes a colour with eight hexadecimal digits for the failure messages: 255 becomes &H000000FF&.
QString describe(quint32 c) { return QStringLiteral("&H%1&").arg(c, 8, 16, QLatin1Char('0')).toUpper(); }

// Counts the page objects in the raw text of the PDF. Gives -1 when the file can't be opened,
// which no expected count equals, so a missing file fails the comparison too.
int pdfPageCount(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // Latin-1 turns each byte into one character, so the binary parts of the file neither stop the
    // conversion nor get lost.
    const QString text = QString::fromLatin1(f.readAll());
    // The look-ahead leaves out the page tree: "/Type /Page" counts, "/Type /Pages" does not.
    return int(text.count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?![s\\w])"))));
}

} // namespace

// QTest::addColumn() and QFETCH carry values in a QVariant, which needs these types known to the
// meta-type system. The declarations have to stand outside any namespace and before the first use.
Q_DECLARE_METATYPE(QList<FixtureRecord>)
Q_DECLARE_METATYPE(QList<BoxExpect>)
Q_DECLARE_METATYPE(chart::BoxId)

class ChartTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs init() and cleanup() around each test function, and around each row where a
    // function with the same name plus _data supplies rows. No row therefore sees the files,
    // messages or queued answers of the row before.
    void init();
    void cleanup();

    void loadsBoxes_data();
    void loadsBoxes();
    void placesSlotsAlternatelyOutwards_data();
    void placesSlotsAlternatelyOutwards();
    void doubleClickRecentresOrNot_data();
    void doubleClickRecentresOrNot();
    void walkingThereAndBackGivesTheSameNames();
    void kinChartCommandOpensModalChart();
    void keyboardMovesRecentresAndPrints();
    void arrowsFollowThePicture_data();
    void arrowsFollowThePicture();
    void arrowsReachEveryBox();
    void boxesAreNamedForAssistiveTechnology();
    void printsOnePageOrSaysWhy_data();
    void printsOnePageOrSaysWhy();
    void savesTheChart_data();
    void savesTheChart();
    void saveOnAFullDiskSaysWhy_data();
    void saveOnAFullDiskSaysWhy();
    void savedPngIsTheChartAsDrawn();

private:
    // Opens `family` in a main window showing `centre`; false when that failed.
    bool openFamily(const QList<FixtureRecord>& family, const QString& centre);
    // In the view's own coordinates, as the mouse functions of QTest expect them. The view's scale
    // may differ once the window is shown, so ask after that.
    QPoint boxCentre(const frmChart& c, BoxId id) const { return c.chartView->boxRect(id).center(); }

    // Members are destroyed from the last to the first, so the window goes before the state it was
    // built on, and the folder with the family file goes last.
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<QuietDialogs> quiet_;
    std::unique_ptr<AppState> st_;
    std::unique_ptr<frmMain> w_;
};

void ChartTest::init()
{
    // Assigning the new folder deletes the one of the test before, whose family cleanup() has
    // closed by then.
    dir_ = std::make_unique<QTemporaryDir>();
    quiet_ = std::make_unique<QuietDialogs>();
    // An empty path takes back a route to a PDF file, so a test that prints has to set its own.
    chartprint_test::routeToPdf(QString());
}

void ChartTest::cleanup()
{
    // The window was built on *st_, so it has to go before the family is closed and the state
    // destroyed.
    w_.reset();
    // There is no state when a test ended before openFamily(), as the printing test does when it
    // skips on a machine with a default printer.
    if (st_)
        st_->closeFamily();
    st_.reset();
    quiet_.reset();
    chartprint_test::routeToPdf(QString());
}

// Writes the records into a new file in the test's folder and goes through the main window's own
// opening. Call it once per test: a second call would replace st_ while the window of the first
// still refers to it.
bool ChartTest::openFamily(const QList<FixtureRecord>& family, const QString& centre)
{
    const QString path = dir_->filePath(QStringLiteral("family.mdb"));
    WriteFamilyFile(path, family);
    st_ = std::make_unique<AppState>();
    w_ = std::make_unique<frmMain>(*st_);
    // No window activation is needed here: GUI tests share one X server, where another
    // test's window may take the activation at any moment.
    w_->show();
    // The order matters: the record set is searched only after the file has been opened. A failure
    // leaves the window and state in place for cleanup().
    if (!w_->OpenDB(path) || !FindIndividual(w_->rs(), centre))
        return false;
    // Having found the record, the main window still has to show it. The tests later compare tName
    // with the centre's name to prove that the chart left the window alone.
    ClearRecordView(*w_);
    ShowRecord(*w_);
    EnableRecordControls(*w_);
    return true;
}

// Each row gives a family, the person in the centre and the state of all boxes. Boxes a row does
// not name are expected exactly as in emptyChart().
void ChartTest::loadsBoxes_data()
{
    QTest::addColumn<QList<FixtureRecord>>("family");
    QTest::addColumn<QString>("centre");
    QTest::addColumn<QList<BoxExpect>>("boxes");

    const auto base = emptyChart();
    const quint32 wb = cc::WindowBackground, wt = cc::WindowText;

    QTest::newRow("no relatives") << QList<FixtureRecord>{person(QStringLiteral("Lone Wolf"), QStringLiteral("Female"))}
                                  << QStringLiteral("Lone Wolf")
                                  << withChanges(base, {{QStringLiteral("tS0"), QStringLiteral("Lone Wolf"), cc::Female, cc::White}});

    // The centre box starts with the male colour, not with the window text colour that a brother,
    // spouse or child without a record gets. A sex that is not recorded leaves it so.
    QTest::newRow("sex Null keeps the opening blue")
        << QList<FixtureRecord>{person(QStringLiteral("No Sex"), QVariant())} << QStringLiteral("No Sex")
        << withChanges(base, {{QStringLiteral("tS0"), QStringLiteral("No Sex"), cc::Male, cc::White}});

    // The parents of tB1 to tB4 go in pairs into tD1 to tD8. Anna Brown's record names no parents
    // and Henry Jones has no record, so tD3 to tD6 stay grey. Nobody Smith and Lily Smith have no
    // record to give a sex, so their names keep the window text colour.
    QTest::newRow("four generations")
        << smithFamily() << QStringLiteral("John Smith")
        << withChanges(base, {
                                 {QStringLiteral("tS0"), QStringLiteral("John Smith"), cc::Male, cc::White},
                                 {QStringLiteral("tA1"), QStringLiteral("Robert Smith"), cc::Male, wb},
                                 {QStringLiteral("tA2"), QStringLiteral("Mary Jones"), cc::Female, cc::White},
                                 {QStringLiteral("tB1"), QStringLiteral("William Smith"), cc::Male, wb},
                                 {QStringLiteral("tB2"), QStringLiteral("Anna Brown"), cc::Female, wb},
                                 // a mother's father without a record: shown, but his parents stay empty
                                 {QStringLiteral("tB3"), QStringLiteral("Henry Jones"), cc::Male, wb},
                                 {QStringLiteral("tB4"), QStringLiteral("Lucy Clark"), cc::Female, wb},
                                 {QStringLiteral("tD1"), QStringLiteral("George Smith"), cc::Male, wb},
                                 {QStringLiteral("tD2"), QStringLiteral("Emma Stone"), cc::Female, wb},
                                 {QStringLiteral("tD7"), QStringLiteral("Old Clark"), cc::Male, wb},
                                 {QStringLiteral("tD8"), QStringLiteral("Ada Clark"), cc::Female, wb},
                                 {QStringLiteral("tS(0)"), QStringLiteral("Ann Smith"), cc::Female, wb},
                                 {QStringLiteral("tS(1)"), QStringLiteral("Paul Smith"), cc::Male, wb},
                                 {QStringLiteral("tS(2)"), QStringLiteral("Nobody Smith"), wt, wb},
                                 {QStringLiteral("tW(0)"), QStringLiteral("Kate Smith"), cc::Female, wb},
                                 {QStringLiteral("tC(0)"), QStringLiteral("Tom Smith"), cc::Male, wb},
                                 {QStringLiteral("tC(1)"), QStringLiteral("Lily Smith"), wt, wb},
                             });

    // The father's name comes from the child's record and is shown, but without a record of his
    // own tB1 and tB2 stay empty. The mother's father still goes to tB3, his fixed place, and does
    // not move up into a free box.
    QTest::newRow("father without a record")
        << QList<FixtureRecord>{person(QStringLiteral("Kid Doe"), QStringLiteral("Male"),
                                       {{"Father", QStringLiteral("Ghost Doe")}, {"Mother", QStringLiteral("Jane Doe")}}),
                                person(QStringLiteral("Jane Doe"), QStringLiteral("Female"),
                                       {{"Father", QStringLiteral("Gramps Roe")}})}
        << QStringLiteral("Kid Doe")
        << withChanges(base, {{QStringLiteral("tS0"), QStringLiteral("Kid Doe"), cc::Male, cc::White},
                              {QStringLiteral("tA1"), QStringLiteral("Ghost Doe"), cc::Male, wb},
                              {QStringLiteral("tA2"), QStringLiteral("Jane Doe"), cc::Female, cc::White},
                              {QStringLiteral("tB3"), QStringLiteral("Gramps Roe"), cc::Male, wb}});

    // A woman entered as father is blue in tA1 and a man entered as mother is red in tA2: for
    // ancestors the place decides, not the sex in their record.
    QTest::newRow("ancestor colours fixed by position")
        << QList<FixtureRecord>{person(QStringLiteral("Odd Kid"), QStringLiteral("Female"),
                                       {{"Father", QStringLiteral("Jane Roe")}, {"Mother", QStringLiteral("Joe Roe")}}),
                                person(QStringLiteral("Jane Roe"), QStringLiteral("Female")),
                                person(QStringLiteral("Joe Roe"), QStringLiteral("Male"))}
        << QStringLiteral("Odd Kid")
        << withChanges(base, {{QStringLiteral("tS0"), QStringLiteral("Odd Kid"), cc::Female, cc::White},
                              {QStringLiteral("tA1"), QStringLiteral("Jane Roe"), cc::Male, wb},
                              {QStringLiteral("tA2"), QStringLiteral("Joe Roe"), cc::Female, cc::White}});

    // Each slot has its own box: Sibling3 is expected in tS(2), while tS(1) stays grey between the
    // two names. The spouse's "female" does not equal "Female", so her name keeps the window text
    // colour although she has a record.
    QTest::newRow("empty text slot does not stop the row; sex compared exactly")
        << QList<FixtureRecord>{person(QStringLiteral("Mid Doe"), QStringLiteral("Male"),
                                       {{"Sibling1", QStringLiteral("Ann Doe")}, {"Sibling2", QString(QLatin1String(""))}, {"Sibling3", QStringLiteral("Bob Doe")}, {"Spouse1", QStringLiteral("Lower Doe")}}),
                                person(QStringLiteral("Ann Doe"), QStringLiteral("Female")),
                                person(QStringLiteral("Bob Doe"), QStringLiteral("Male")),
                                person(QStringLiteral("Lower Doe"), QStringLiteral("female"))}
        << QStringLiteral("Mid Doe")
        << withChanges(base, {{QStringLiteral("tS0"), QStringLiteral("Mid Doe"), cc::Male, cc::White},
                              {QStringLiteral("tS(0)"), QStringLiteral("Ann Doe"), cc::Female, wb},
                              {QStringLiteral("tS(2)"), QStringLiteral("Bob Doe"), cc::Male, wb},
                              {QStringLiteral("tW(0)"), QStringLiteral("Lower Doe"), wt, wb}});
}

// Compares the model directly, so the chart need not be shown. The bookmark taken before proves
// that building the chart leaves the main window's record set on the same record.
void ChartTest::loadsBoxes()
{
    QFETCH(QList<FixtureRecord>, family);
    QFETCH(QString, centre);
    QFETCH(QList<BoxExpect>, boxes);
    QVERIFY(openFamily(family, centre));
    const QVariant before = w_->rs().Bookmark();

    frmChart c(*w_);
    QCOMPARE(c.model().Label1, centre + QStringLiteral("'s Kin Chart"));
    for (const BoxExpect& e : boxes) {
        const ChartBox& b = c.model().box(boxNamed(e.box));
        // QVERIFY2 is used instead of QCOMPARE because its message can name the box; in a loop
        // over all boxes the bare values would not tell which one is wrong.
        QVERIFY2(b.Text == e.text, qPrintable(e.box + QStringLiteral(": ") + b.Text));
        QVERIFY2(b.ForeColor == e.fore, qPrintable(e.box + QStringLiteral(" text ") + describe(b.ForeColor)));
        QVERIFY2(b.BackColor == e.back, qPrintable(e.box + QStringLiteral(" back ") + describe(b.BackColor)));
    }
    QCOMPARE(w_->rs().Bookmark(), before);
    QCOMPARE(w_->tName->text(), centre);
}

// leftToRight holds slot numbers counted from 1, in the order they stand on the screen. rowTop is
// in the layout's units, before scaling.
void ChartTest::placesSlotsAlternatelyOutwards_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<int>("slotCount");
    QTest::addColumn<int>("rowTop");
    QTest::addColumn<QList<int>>("leftToRight");

    // All 15 (or 5) slots filled: only the first boxes' worth are shown.
    QTest::newRow("brothers and sisters") << QStringLiteral("Sibling") << 15 << 3720 << QList<int>{7, 5, 3, 1, 2, 4, 6, 8};
    // Five spouses are filled but four boxes exist, so slot 5 is not shown. Slot 1 stands on the
    // left and slot 2 on the right, then 3 and 4 outside them.
    QTest::newRow("spouses") << QStringLiteral("Spouse") << 5 << 4320 << QList<int>{3, 1, 2, 4};
    // This row has an odd number of boxes: slot 1 stands in the middle, even slots go to the left
    // and odd ones to the right. Slots 10 to 15 have no box.
    QTest::newRow("children") << QStringLiteral("Child") << 15 << 5280 << QList<int>{8, 6, 4, 2, 1, 3, 5, 7, 9};
}

// Checks the places as a user sees them, by hit-testing the shown window, and not by reading the
// layout table that drew it.
void ChartTest::placesSlotsAlternatelyOutwards()
{
    QFETCH(QString, group);
    QFETCH(int, slotCount);
    QFETCH(int, rowTop);
    QFETCH(QList<int>, leftToRight);

    FixtureRecord centre = person(QStringLiteral("Centre Person"), QStringLiteral("Male"));
    QList<FixtureRecord> family;
    for (int k = 1; k <= slotCount; ++k) {
        const QString name = slotName("Slot ", k);
        centre.insert(group + QString::number(k), name);
        // The sexes alternate with the slot number, so the colour checked below shows that a box
        // was filled from the record belonging to its name.
        family << person(name, k % 2 ? QStringLiteral("Male") : QStringLiteral("Female"));
    }
    // The list takes a copy, so the centre's record is added only after the loop has filled all
    // its slots.
    family.prepend(centre);
    QVERIFY(openFamily(family, QStringLiteral("Centre Person")));
    frmChart c(*w_);
    c.show();
    QVERIFY(QTest::qWaitForWindowExposed(&c));

    // Sweep the row on the screen from left to right and read the boxes met.
    const double scale = c.chartView->scale();
    // A little below the row's top, so that the line runs through the boxes and not along their
    // upper edge.
    const int y = chart::toDevice(rowTop + 140, scale);
    QList<int> seen;
    for (int x = 0; x < c.chartView->width(); ++x) {
        const auto id = c.chartView->boxAt(QPoint(x, y));
        // Gaps between boxes give no id. The individual's own box is skipped because it belongs to
        // no slot.
        if (!id || *id == BoxId::tS0)
            continue;
        const ChartBox& b = c.model().box(*id);
        const int slot = b.Text.mid(5).toInt();
        // Many neighbouring pixels lie in the same box and count once. Only the last slot is
        // compared, so one met again further right would be added a second time and fail the test.
        if (seen.isEmpty() || seen.last() != slot) {
            seen << slot;
            QCOMPARE(b.ForeColor, slot % 2 ? cc::Male : cc::Female);
        }
    }
    QCOMPARE(seen, leftToRight);
}

// A double-click recentres only on a person who has a record. The rows with an empty newCentre are
// a box without a name, the centre itself, and two relatives known by name only.
void ChartTest::doubleClickRecentresOrNot_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("newCentre"); // empty: the chart stays as it was

    QTest::newRow("father") << QStringLiteral("tA1") << QStringLiteral("Robert Smith");
    QTest::newRow("mother's mother") << QStringLiteral("tB4") << QStringLiteral("Lucy Clark");
    QTest::newRow("child") << QStringLiteral("tC(0)") << QStringLiteral("Tom Smith");
    QTest::newRow("spouse") << QStringLiteral("tW(0)") << QStringLiteral("Kate Smith");
    QTest::newRow("sister") << QStringLiteral("tS(0)") << QStringLiteral("Ann Smith");
    // John has three brothers and sisters, so the sixth box is empty.
    QTest::newRow("grey box") << QStringLiteral("tS(5)") << QString();
    QTest::newRow("centre box") << QStringLiteral("tS0") << QString();
    QTest::newRow("no record of their own") << QStringLiteral("tB3") << QString();
    QTest::newRow("child without a record") << QStringLiteral("tC(1)") << QString();
}

// Clicks the real view, so the hit test and the recentring are both covered. Whatever the chart
// does, the main window has to stay on John Smith.
void ChartTest::doubleClickRecentresOrNot()
{
    QFETCH(QString, box);
    QFETCH(QString, newCentre);
    QVERIFY(openFamily(smithFamily(), QStringLiteral("John Smith")));
    const QVariant before = w_->rs().Bookmark();

    frmChart c(*w_);
    c.show();
    QVERIFY(QTest::qWaitForWindowExposed(&c));
    // The names in all boxes before the click; a refused double-click must not change even one of
    // them.
    QList<QString> texts;
    for (const chart::BoxLayout& l : chart::boxLayouts())
        texts << c.model().box(l.id).Text;

    QTest::mouseDClick(c.chartView, Qt::LeftButton, Qt::NoModifier, boxCentre(c, boxNamed(box)));

    if (newCentre.isEmpty()) {
        QList<QString> after;
        for (const chart::BoxLayout& l : chart::boxLayouts())
            after << c.model().box(l.id).Text;
        QCOMPARE(after, texts);
        QCOMPARE(c.model().Label1, QStringLiteral("John Smith's Kin Chart"));
    } else {
        QCOMPARE(c.model().tS0().Text, newCentre);
        QCOMPARE(c.model().Label1, newCentre + QStringLiteral("'s Kin Chart"));
    }
    // A double-click that leads nowhere is ignored without a message.
    QVERIFY(msgbox_test::shown().isEmpty());
    // The main window's individual is still the current record, and still shown.
    QCOMPARE(w_->rs().Bookmark(), before);
    QCOMPARE(w_->rs().field(schema::Name).toString(), QStringLiteral("John Smith"));
    QCOMPARE(w_->tName->text(), QStringLiteral("John Smith"));
}

// Walks from John to his father and back through the first child's box. It checks both that boxes
// are refilled for the new centre and that nothing of the chart in between remains in the names.
void ChartTest::walkingThereAndBackGivesTheSameNames()
{
    QVERIFY(openFamily(smithFamily(), QStringLiteral("John Smith")));
    const QVariant before = w_->rs().Bookmark();
    frmChart c(*w_);
    c.show();
    QVERIFY(QTest::qWaitForWindowExposed(&c));
    QList<QString> first;
    for (const chart::BoxLayout& l : chart::boxLayouts())
        first << c.model().box(l.id).Text;

    QTest::mouseDClick(c.chartView, Qt::LeftButton, Qt::NoModifier, boxCentre(c, BoxId::tA1));
    // Taken once and still used after the second double-click, so recentring has to refill this
    // model and not put another in its place.
    ChartModel& m = c.model();
    QCOMPARE(m.tS0().Text, QStringLiteral("Robert Smith"));
    QCOMPARE(m.tA1().Text, QStringLiteral("William Smith"));
    QCOMPARE(m.tA2().Text, QStringLiteral("Anna Brown"));
    // tB counts from 1, like the box names, while tS, tW and tC count from 0: tB(1) is the
    // father's father, tC(1) the second child. George Smith was in tD1 before and moves down one
    // generation.
    QCOMPARE(m.tB(1).Text, QStringLiteral("George Smith"));
    QCOMPARE(m.tW(0).Text, QStringLiteral("Mary Jones"));
    QCOMPARE(m.tC(1).Text, QStringLiteral("Ann Smith"));
    // Re-coloured by the new occupant's record; emptied boxes grey again.
    QCOMPARE(m.tC(1).ForeColor, cc::Female);
    // This box held Nobody Smith in John's chart. Robert's record names no brothers or sisters, so
    // it has to be emptied, colour included.
    QCOMPARE(m.tS(2).BackColor, cc::EmptyBox);
    QCOMPARE(m.tS(2).Text, QString());
    // In the opening chart a filled tA2 is white; after a recentring it has the same background as
    // the other relatives.
    QCOMPARE(m.tA2().BackColor, cc::WindowBackground);

    // John is Robert's first child: back to him.
    QCOMPARE(m.tC(0).Text, QStringLiteral("John Smith"));
    QTest::mouseDClick(c.chartView, Qt::LeftButton, Qt::NoModifier, boxCentre(c, BoxId::tC_0));
    QList<QString> back;
    for (const chart::BoxLayout& l : chart::boxLayouts())
        back << m.box(l.id).Text;
    // Only the names are compared, because the colours need not come back, as the next check
    // shows.
    QCOMPARE(back, first);
    // A child without a record keeps the colour its box had in the chart before.
    QCOMPARE(m.tC(1).Text, QStringLiteral("Lily Smith"));
    // In Robert's chart Ann Smith made this box red. Lily has no record to set a colour, so red
    // stays, where a freshly opened chart shows her in the window text colour.
    QCOMPARE(m.tC(1).ForeColor, cc::Female);

    QCOMPARE(w_->rs().Bookmark(), before);
    QCOMPARE(w_->tName->text(), QStringLiteral("John Smith"));
}

// A modal window keeps trigger() from returning, so what to do with the chart has to be registered
// first.
void ChartTest::kinChartCommandOpensModalChart()
{
    QVERIFY(openFamily(smithFamily(), QStringLiteral("Tom Smith")));
    QString centre, title;
    bool modal = false;
    // The values are only collected here and compared after trigger(), because a failing QCOMPARE
    // would return from the lambda alone and leave the chart open. If no chart opens, the strings
    // stay empty and the comparisons fail. Closing the chart lets trigger() return.
    whenModal<frmChart>([&](frmChart& c) {
        centre = c.model().tS0().Text;
        title = c.windowTitle();
        modal = c.isModal();
        c.close();
    });
    w_->mnuViewChart->trigger();
    QCOMPARE(centre, QStringLiteral("Tom Smith"));
    QCOMPARE(title, QStringLiteral("Kin Chart"));
    QVERIFY(modal);
    QCOMPARE(w_->rs().field(schema::Name).toString(), QStringLiteral("Tom Smith"));
}

// One walk by keyboard alone: from the centre up to Ann, right to Paul, Space to recentre on him,
// Enter to print.
void ChartTest::keyboardMovesRecentresAndPrints()
{
    const QString pdf = dir_->filePath(QStringLiteral("keys.pdf"));
    // Set before any key is pressed, so that Enter prints into this file and not on a printer.
    chartprint_test::routeToPdf(pdf);
    QVERIFY(openFamily(smithFamily(), QStringLiteral("John Smith")));
    frmChart c(*w_);
    c.show();
    QVERIFY(QTest::qWaitForWindowExposed(&c));
    QCOMPARE(c.chartView->focusBox(), BoxId::tS0);
    // Up from the individual reaches the first brother or sister, just left of the centre line.
    QTest::keyClick(c.chartView, Qt::Key_Up);
    QCOMPARE(c.chartView->focusBox(), BoxId::tS_0);
    QTest::keyClick(c.chartView, Qt::Key_Right);
    QCOMPARE(c.chartView->focusBox(), BoxId::tS_1);
    QTest::keyClick(c.chartView, Qt::Key_Space);
    QCOMPARE(c.model().tS0().Text, QStringLiteral("Paul Smith"));
    // Enter belongs to the default button, wherever the focus is.
    QTest::keyClick(c.chartView, Qt::Key_Return);
    QVERIFY(msgbox_test::shown().isEmpty());
    QCOMPARE(pdfPageCount(pdf), 1);
    // The chart now shows Paul Smith, but the main window's record set has not followed it.
    QCOMPARE(w_->rs().field(schema::Name).toString(), QStringLiteral("John Smith"));
}

// Keys move to the neighbour in the picture, not along the family's links. They are stored as int
// and cast back to Qt::Key in the test.
void ChartTest::arrowsFollowThePicture_data()
{
    QTest::addColumn<BoxId>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<BoxId>("to");

    QTest::newRow("up from the left sibling: father") << BoxId::tS_0 << int(Qt::Key_Up) << BoxId::tA1;
    QTest::newRow("up from the right sibling: mother") << BoxId::tS_1 << int(Qt::Key_Up) << BoxId::tA2;
    QTest::newRow("up from the father: nearer grandparent") << BoxId::tA1 << int(Qt::Key_Up) << BoxId::tB2;
    QTest::newRow("up from the mother: nearer grandparent") << BoxId::tA2 << int(Qt::Key_Up) << BoxId::tB3;
    QTest::newRow("up from a grandparent: nearer great-grandparent") << BoxId::tB1 << int(Qt::Key_Up) << BoxId::tD2;
    QTest::newRow("up from the top row: stays") << BoxId::tD1 << int(Qt::Key_Up) << BoxId::tD1;
    // Up and Down need not undo each other: Up from tS_0 goes to the father, but Down from him
    // goes to tS_2, which stands one box further left.
    QTest::newRow("down from the father: nearer sibling") << BoxId::tA1 << int(Qt::Key_Down) << BoxId::tS_2;
    QTest::newRow("down from the left sibling: the individual") << BoxId::tS_0 << int(Qt::Key_Down) << BoxId::tS0;
    QTest::newRow("down from the individual: first child") << BoxId::tS0 << int(Qt::Key_Down) << BoxId::tC_0;
    QTest::newRow("left from the individual: first spouse") << BoxId::tS0 << int(Qt::Key_Left) << BoxId::tW_0;
    QTest::newRow("right along the grandparents") << BoxId::tB2 << int(Qt::Key_Right) << BoxId::tB3;
    // tC_7 is the eighth child's box, the leftmost of the nine. John has two children, so this
    // also shows that empty boxes can hold the focus.
    QTest::newRow("left end of the children: stays") << BoxId::tC_7 << int(Qt::Key_Left) << BoxId::tC_7;
}

// The focus is set directly and the key is sent to the view itself, so the window need not be
// shown or active.
void ChartTest::arrowsFollowThePicture()
{
    QFETCH(BoxId, from);
    QFETCH(int, key);
    QFETCH(BoxId, to);
    QVERIFY(openFamily(smithFamily(), QStringLiteral("John Smith")));
    frmChart c(*w_);
    c.chartView->setFocusBox(from);
    QTest::keyClick(c.chartView, Qt::Key(key));
    QCOMPARE(c.chartView->focusBox(), to);
}

// Searches outwards from the centre box, trying all four keys from each box found. A box the keys
// could not reach would be closed to anyone working without a mouse.
void ChartTest::arrowsReachEveryBox()
{
    QVERIFY(openFamily(smithFamily(), QStringLiteral("John Smith")));
    frmChart c(*w_);
    QList<BoxId> reached{BoxId::tS0};
    // The list is both the queue and the record of boxes found: it grows while the loop runs, so
    // its size is read again each time. A box is added only once, so the loop ends and the final
    // size counts different boxes.
    for (int i = 0; i < reached.size(); ++i)
        for (Qt::Key key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down}) {
            // Set again for each key, because the key before may have moved the focus.
            c.chartView->setFocusBox(reached[i]);
            QTest::keyClick(c.chartView, key);
            if (!reached.contains(c.chartView->focusBox()))
                reached.append(c.chartView->focusBox());
        }
    QCOMPARE(reached.size(), chart::BoxCount);
}

// The chart is one widget that offers its boxes as accessible children. Child numbers have to
// agree with chart::indexOf() in both directions.
void ChartTest::boxesAreNamedForAssistiveTechnology()
{
    QVERIFY(openFamily(smithFamily(), QStringLiteral("John Smith")));
    frmChart c(*w_);
    QAccessibleInterface* chartIface = QAccessible::queryAccessibleInterface(c.chartView);
    QVERIFY(chartIface);
    QCOMPARE(chartIface->text(QAccessible::Name), QStringLiteral("John Smith's Kin Chart"));
    QCOMPARE(chartIface->childCount(), chart::BoxCount);
    QAccessibleInterface* father = chartIface->child(chart::indexOf(BoxId::tA1));
    QVERIFY(father);
    QCOMPARE(father->text(QAccessible::Name), QStringLiteral("Father"));
    QCOMPARE(father->text(QAccessible::Value), QStringLiteral("Robert Smith"));
    QCOMPARE(father->text(QAccessible::Description), QStringLiteral("Double-click to view this individual' kin chart"));
    QCOMPARE(chartIface->indexOfChild(father), chart::indexOf(BoxId::tA1));
    // Screen readers read the name shown through the text interface.
    QAccessibleTextInterface* shown = father->textInterface();
    QVERIFY(shown);
    // "Robert Smith" has 6 + 1 + 5 = 12 characters; the end position passed to text() is not
    // included.
    QCOMPARE(shown->characterCount(), 12);
    QCOMPARE(shown->text(0, shown->characterCount()), QStringLiteral("Robert Smith"));
    // An empty box is still a child, so the numbering has no gaps; it only has no text. Henry
    // Jones has no record, hence no father in tD5.
    QAccessibleInterface* grey = chartIface->child(chart::indexOf(BoxId::tD5));
    QCOMPARE(grey->textInterface()->characterCount(), 0);
    // A double-click on the centre box does nothing, so no hint offers it.
    QCOMPARE(chartIface->child(chart::indexOf(BoxId::tS0))->text(QAccessible::Description), QString());
    QCOMPARE(c.cmdPrint->toolTip(), QStringLiteral("Print this kin chart"));
}

void ChartTest::printsOnePageOrSaysWhy_data()
{
    QTest::addColumn<QString>("route"); // "pdf", "unwritable", or "" for the default printer
    QTest::addColumn<bool>("printed");

    QTest::newRow("into a PDF file") << QStringLiteral("pdf") << true;
    QTest::newRow("printer refuses the page") << QStringLiteral("unwritable") << false;
    QTest::newRow("no default printer") << QString() << false;
}

void ChartTest::printsOnePageOrSaysWhy()
{
    QFETCH(QString, route);
    QFETCH(bool, printed);
    // With no route set the print would go to the default printer, so this row can run only where
    // there is none.
    if (route.isEmpty() && !QPrinterInfo::defaultPrinter().isNull())
        QSKIP("this machine has a default printer; the test does not print on paper");
    // For the other two rows the folder in the path does not exist, so a printer routed there
    // can't begin the page.
    const QString pdf = route == QLatin1String("pdf") ? dir_->filePath(QStringLiteral("chart.pdf"))
                                                      : dir_->filePath(QStringLiteral("missing/folder/chart.pdf"));
    if (!route.isEmpty())
        chartprint_test::routeToPdf(pdf);

    QVERIFY(openFamily(smithFamily(), QStringLiteral("John Smith")));
    frmChart c(*w_);
    c.show();
    QVERIFY(QTest::qWaitForWindowExposed(&c));
    QVERIFY(c.cmdPrint->isVisible());
    QVERIFY(c.cmdPrint->isDefault());
    QTest::mouseClick(c.cmdPrint, Qt::LeftButton);

    // The Print button is gone after the attempt, whether or not a page came out.
    QVERIFY(!c.cmdPrint->isVisible());
    if (printed) {
        QVERIFY(msgbox_test::shown().isEmpty());
        QCOMPARE(pdfPageCount(pdf), 1);
    } else {
        QCOMPARE(msgbox_test::shown().size(), 1);
        const auto& m = msgbox_test::shown().constFirst();
        QCOMPARE(m.prompt, QStringLiteral("The form can't be printed."));
        QCOMPARE(m.buttons, MsgButtons::OK);
        QCOMPARE(m.icon, MsgIcon::None);
        QCOMPARE(m.title, QStringLiteral("Lineary"));
        QVERIFY(!QFile::exists(pdf));
    }
    QCOMPARE(c.model().tS0().Text, QStringLiteral("John Smith"));
}

// A row with an empty message expects no message box at all. A %1 in the message stands for the
// full path.
void ChartTest::savesTheChart_data()
{
    QTest::addColumn<QString>("kind");      // pdf, png, svg
    QTest::addColumn<QString>("answer");    // file name in the test folder; empty: Cancel
    QTest::addColumn<bool>("existsBefore"); // a file is there and the replace question is answered No
    QTest::addColumn<QString>("message");   // the message shown, if any
    QTest::addColumn<bool>("written");

    QTest::newRow("pdf") << QStringLiteral("pdf") << QStringLiteral("chart.pdf") << false << QString() << true;
    QTest::newRow("png") << QStringLiteral("png") << QStringLiteral("chart.png") << false << QString() << true;
    // The name is answered without an extension, so the save has to add it: "chart" becomes
    // "chart.svg".
    QTest::newRow("svg") << QStringLiteral("svg") << QStringLiteral("chart") << false << QString() << true;
    QTest::newRow("cancel") << QStringLiteral("png") << QString() << false << QString() << false;
    QTest::newRow("keep existing file") << QStringLiteral("svg") << QStringLiteral("old.svg") << true
                                        << QStringLiteral("%1 already exists.\nDo you want to replace it?") << false;
    QTest::newRow("unwritable folder") << QStringLiteral("png") << QStringLiteral("missing/chart.png") << false
                                       << QStringLiteral("The chart can't be saved as %1.\nNo such file or directory.") << false;
}

// Dialogs are answered from queues, so the file name and the answer to the replace question are
// queued before the command runs.
void ChartTest::savesTheChart()
{
    QFETCH(QString, kind);
    QFETCH(QString, answer);
    QFETCH(bool, existsBefore);
    QFETCH(QString, message);
    QFETCH(bool, written);

    QVERIFY(openFamily(smithFamily(), QStringLiteral("John Smith")));
    frmChart c(*w_);
    QString path;
    if (answer.isEmpty()) {
        commondialog_test::queueCancel();
    } else {
        path = dir_->filePath(answer);
        commondialog_test::queueFile(path);
        // The dialog was given the name as typed; from here on path is the file the chart should
        // end up in.
        if (!path.endsWith(QLatin1Char('.') + kind))
            path += QLatin1Char('.') + kind;
    }
    // The braces close the file before the save looks at it, so "old" is on disk by then.
    if (existsBefore) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("old");
        msgbox_test::queueAnswer(MsgResult::No);
    }
    QAction* action = kind == QLatin1String("pdf") ? c.mnuSavePdf : kind == QLatin1String("png") ? c.mnuSavePng
                                                                                                 : c.mnuSaveSvg;
    action->trigger();

    QCOMPARE(commondialog_test::shown().size(), 1);
    const auto& dlg = commondialog_test::shown().constFirst();
    QVERIFY(dlg.save);
    QCOMPARE(dlg.defaultExt, kind);
    // Only the end is compared, because a folder may stand before the suggested name.
    QVERIFY(dlg.startName.endsWith(QStringLiteral("John Smith's Kin Chart.") + kind));

    if (message.isEmpty()) {
        QVERIFY(msgbox_test::shown().isEmpty());
    } else {
        QCOMPARE(msgbox_test::shown().size(), 1);
        QCOMPARE(msgbox_test::shown().constFirst().prompt, message.arg(path));
    }
    // Answering No has to leave the contents as they were, not just leave some file there.
    if (existsBefore) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("old"));
    }
    if (!written) {
        // After Cancel there is no path to look for, and in the replace row the file rightly
        // exists.
        if (!existsBefore && !path.isEmpty())
            QVERIFY(!QFile::exists(path));
        return;
    }
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray head = f.read(256);
    if (kind == QLatin1String("pdf")) {
        QVERIFY(head.startsWith("%PDF"));
        QCOMPARE(pdfPageCount(path), 1);
    } else if (kind == QLatin1String("png")) {
        // The escape ends before the P, which is no hexadecimal digit, so this is the byte 0x89
        // followed by "PNG".
        QVERIFY(head.startsWith("\x89PNG"));
    } else {
        // An XML heading may stand before the root element and push it past the first 256 bytes,
        // so the rest of the file is searched too.
        QVERIFY(head.contains("<svg") || f.readAll().contains("<svg"));
    }
}

// On a full disk the user is told so, and neither the file nor a part of it is left.
void ChartTest::saveOnAFullDiskSaysWhy_data()
{
    QTest::addColumn<QString>("kind");
    for (const char* k : {"pdf", "png", "svg"})
        QTest::newRow(k) << QString::fromLatin1(k);
}

void ChartTest::saveOnAFullDiskSaysWhy()
{
    QFETCH(QString, kind);
    QVERIFY(openFamily(smithFamily(), QStringLiteral("John Smith")));
    frmChart c(*w_);
    // A folder of its own, so that the listing at the end shows only what this save left; dir_
    // also holds the family file.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("chart.") + kind);
    commondialog_test::queueFile(path);
    {
        // The limit lasts only for this block, so the checks after it run without it. The chart
        // has to be larger than the limit in all three formats for the write to fail.
        DiskFullAt full(4096);
        QVERIFY(full.ok());
        (kind == QLatin1String("pdf") ? c.mnuSavePdf : kind == QLatin1String("png") ? c.mnuSavePng
                                                                                    : c.mnuSaveSvg)
            ->trigger();
    }
    QCOMPARE(msgbox_test::shown().size(), 1);
    QCOMPARE(msgbox_test::shown().constFirst().prompt, QStringLiteral("The chart can't be saved as %1.\nFile too large.").arg(path));
    // Hidden files are listed too, so that a temporary file left behind is found.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// Samples single pixels of the saved picture at places known from the layout. The chart is never
// shown, so the picture can't depend on the window's size on the screen.
void ChartTest::savedPngIsTheChartAsDrawn()
{
    QVERIFY(openFamily(smithFamily(), QStringLiteral("John Smith")));
    frmChart c(*w_);
    const QString path = dir_->filePath(QStringLiteral("chart.png"));
    commondialog_test::queueFile(path);
    c.mnuSavePng->trigger();
    QImage img(path);
    QVERIFY(!img.isNull());
    // 9375 x 5895 twips at 300 dots per inch.
    QCOMPARE(img.size(), QSize(1953, 1228));

    // The line and background colours come from the palette and differ between desktops, so they
    // are resolved from the view's own palette; the box and swatch colours are fixed values.
    const QPalette pal = c.chartView->palette();
    // An inch has 1440 twips. Multiplying before dividing keeps the precision in whole numbers:
    // 4200 twips become pixel 875, and 1400 become 291.
    auto at = [&](int xTwips, int yTwips) { return img.pixelColor(xTwips * 300 / 1440, yTwips * 300 / 1440); };
    // An empty box is grey; the centre box white; the male swatch blue.
    QCOMPARE(at(4200, 1400), QColor(192, 192, 192)); // tD4, empty
    // Left of the name, because a point on a letter would give the text colour instead of the
    // box's background.
    QCOMPARE(at(4000, 4300), QColor(255, 255, 255)); // tS0, in its margin left of the name
    QCOMPARE(at(8160, 460), QColor(0, 0, 255));      // the male swatch
    QCOMPARE(at(8160, 700), QColor(255, 0, 0));      // the female swatch
    // The sibling bar between two boxes, in the lines' colour.
    QCOMPARE(at(2000, 3482).rgb(), chartcolour::resolve(chartcolour::InactiveTitleBar, pal).rgb());
    // Where the Print button stands on the screen: only the window's background.
    QCOMPARE(at(600, 540).rgb(), chartcolour::resolve(chartcolour::InactiveBorder, pal).rgb());
}

// Supplies main() with a QApplication, which widgets need. The moc file is included after the
// class because Q_OBJECT is used in a source file, not in a header.
QTEST_MAIN(ChartTest)
#include "tst_chart.moc"
