// The report engine on a real family file: which members a formula selects, their order,
// what it says about strings it cannot read, and the PDF it writes.
#include "db/Database.h"
#include "reports/engine/RangeFormula.h"
#include "reports/engine/ReportEngine.h"
#include "reports/engine/ReportError.h"
#include "reports/render/PageRenderer.h"
#include "reports/render/ReportLayout.h"
#include "reports/render/ReportOutput.h"
#include "tests/reports/ReportFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace reportfixture;
using namespace Qt::StringLiterals;

namespace {

// Turns a date into the text form that selectionFormula takes, so the rows below feed the formula
// builder through boxText and not through hand-written strings.
QString box(int y, int m, int day) { return rangeformula::boxText(QDate(y, m, day)); }

} // namespace

// Qt Test runs initTestCase first and then each other slot, once per row where a matching _data
// slot exists. The tests share one scratch folder and one family file: they only read the family
// file, but out.pdf and other outputs are reused by name, so a test must not rely on what an
// earlier one left there.
class TestEngine : public QObject {
    Q_OBJECT
    TestProgramDir program_;
    // Path of the shared family file; empty until initTestCase has written it.
    QString family_;

    // Names of the members `formula` selects, in the order of `sort` and the template's.
    QStringList selected(const QString& formula, const QString& sort, const QList<SortKey>& templateOrder = {})
    {
        // Queries the source directly, with no engine, template or renderer involved, so a failure
        // here points at selection or ordering and not at the page output.
        ReportSource source(family_);
        QList<SortKey> order;
        // An empty sort adds no key at all, which leaves the template's keys in charge. A given
        // sort goes in front of them, so the template's keys then only decide between members that
        // the sort leaves equal.
        if (!sort.isEmpty())
            order << ParseSortKey(sort, QStringLiteral("Error in sort field 0"));
        order << templateOrder;
        QStringList names;
        // select yields ids already in their final order; the loop must keep that order, since it
        // is what the tests compare. Column 0 of a fetched record is the name.
        for (qint64 id : source.select(Formula::parse(formula), order))
            names << source.fetch(id)[0].toString();
        return names;
    }

    // Runs the engine to a PDF as the dialogs set it up; returns the PDF's text.
    QString produce(const QString& templ, const QString& formula, const QString& sort, ReportEngine& engine)
    {
        const QString pdf = program_.file(QStringLiteral("out.pdf"));
        // The same file name serves several tests. Without the removal, a PDF from an earlier run
        // could be read as the result of this one, and unreadableStrings could not tell that a
        // failed run wrote nothing.
        QFile::remove(pdf);
        engine.setDestination(ReportEngine::ToFile);
        engine.setOutputFile(pdf);
        engine.setDataFile(0, family_);
        engine.setTemplateFile(templ);
        // With no sort the engine is not told of any sort field, so the order written in the
        // template applies; birthdayReportPdf depends on this.
        if (!sort.isEmpty())
            engine.setSortField(0, sort);
        engine.setSelectionFormula(formula);
        // Starts the run, which is over when the call returns: the PDF can be read on the next
        // line. An unreadable formula or sort leaves here as a ReportError, so pdfText is then
        // never reached.
        engine.setAction(1);
        return pdfText(pdf);
    }

private slots:
    // Writes the family file before any test needs it; Qt Test calls this slot once, ahead of all
    // the others.
    void initTestCase()
    {
        family_ = program_.file(QStringLiteral("family.mdb"));
        WriteFamilyFile(family_, family());
    }

    // Expected names are alphabetical because selection() sorts by name. Anna Berg was born on 9
    // March 1948, Carl Dahl on the day after, and Karl Lund has no birth date, so he appears only
    // where no date is asked for or where its absence is.
    void selection_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QStringList>("names");
        using rangeformula::Range;
        using rangeformula::selectionFormula;
        QTest::newRow("all, with no birth date too")
            << QString() << QStringList{u"Anna Berg"_s, u"Carl Dahl"_s, u"Eva Fors"_s, u"Gustav Holm"_s, u"Ida Jansson"_s, u"Karl Lund"_s, u"Lena Moberg"_s};
        // The limit is Anna Berg's own birthday, so she would drop out if the formula compared
        // with "less than". The next row does the same from the other side with Carl Dahl's.
        QTest::newRow("earlier includes the day itself")
            << selectionFormula(Range::Earlier, box(1948, 3, 9)) << QStringList{u"Anna Berg"_s, u"Eva Fors"_s, u"Lena Moberg"_s};
        QTest::newRow("later includes the day itself")
            << selectionFormula(Range::Later, box(1948, 3, 10)) << QStringList{u"Carl Dahl"_s, u"Gustav Holm"_s, u"Ida Jansson"_s};
        QTest::newRow("between includes both ends")
            << selectionFormula(Range::Between, box(1900, 1, 1), box(1949, 12, 31))
            << QStringList{u"Anna Berg"_s, u"Carl Dahl"_s, u"Eva Fors"_s, u"Gustav Holm"_s};
        QTest::newRow("one day")
            << selectionFormula(Range::Between, box(1948, 3, 10), box(1948, 3, 10)) << QStringList{u"Carl Dahl"_s};
        // The two ends are not swapped into order: no date is both on or after 31 December 1949
        // and on or before 1 January 1900.
        QTest::newRow("start after the end selects nobody")
            << selectionFormula(Range::Between, box(1949, 12, 31), box(1900, 1, 1)) << QStringList{};
        // A missing date makes the comparison neither true nor false, and "not" must leave it that
        // way. With plain true and false, Karl Lund would fail the comparison and then be let in
        // by the negation.
        QTest::newRow("not keeps out the undated")
            << u"not ({Individual.BirthDay} <= date(1948, 03, 09))"_s << QStringList{u"Carl Dahl"_s, u"Gustav Holm"_s, u"Ida Jansson"_s};
        // Also checks that field names ignore case, as {individual.sex} is written in lower case
        // here. Lena Moberg comes in through the first date test, being born before 1900, and Ida
        // Jansson through the second.
        QTest::newRow("or, and, parentheses, text ignoring case")
            << u"({Individual.BirthDay} < date(1900, 1, 1) or {Individual.BirthDay} > date(1949, 12, 31)) and {individual.sex} = 'FEMALE'"_s
            << QStringList{u"Ida Jansson"_s, u"Lena Moberg"_s};
        QTest::newRow("isnull finds the undated") << u"isnull({Individual.BirthDay})"_s << QStringList{u"Karl Lund"_s};
        // Read as Karl Lund, or a male born from 1949 on. If "or" bound first, the date test would
        // apply to Karl Lund too, and he would be lost for having no date.
        QTest::newRow("and binds before or")
            << u"{Individual.Name} = \"Karl Lund\" or {Individual.Sex} = 'Male' and {Individual.BirthDay} >= date(1949, 1, 1)"_s
            << QStringList{u"Gustav Holm"_s, u"Karl Lund"_s};
    }

    // Sorts every row by name, so the expected lists do not depend on the order of the records in
    // the file.
    void selection()
    {
        QFETCH(QString, formula);
        QFETCH(QStringList, names);
        QCOMPARE(selected(formula, QStringLiteral("+{Individual.Name}")), names);
    }

    // A row gives a sort as the dialogs would, an order as a template would, or neither.
    void order_data()
    {
        QTest::addColumn<QString>("sort");
        QTest::addColumn<QString>("templateOrder");
        QTest::addColumn<QStringList>("names");
        using rangeformula::Order;
        using rangeformula::sortField;
        QTest::newRow("name ascending") << sortField(Order::NameAscending) << QString()
                                        << QStringList{u"Anna Berg"_s, u"Carl Dahl"_s, u"Eva Fors"_s, u"Gustav Holm"_s, u"Ida Jansson"_s, u"Karl Lund"_s, u"Lena Moberg"_s};
        QTest::newRow("name descending") << sortField(Order::NameDescending) << QString()
                                         << QStringList{u"Lena Moberg"_s, u"Karl Lund"_s, u"Ida Jansson"_s, u"Gustav Holm"_s, u"Eva Fors"_s, u"Carl Dahl"_s, u"Anna Berg"_s};
        QTest::newRow("born ascending, undated last")
            << sortField(Order::BornAscending) << QString()
            << QStringList{u"Lena Moberg"_s, u"Eva Fors"_s, u"Anna Berg"_s, u"Carl Dahl"_s, u"Gustav Holm"_s, u"Ida Jansson"_s, u"Karl Lund"_s};
        // Not simply the reverse of the row above: the dated members turn round, but Karl Lund
        // stays at the end in both directions.
        QTest::newRow("born descending, undated last")
            << sortField(Order::BornDescending) << QString()
            << QStringList{u"Ida Jansson"_s, u"Gustav Holm"_s, u"Carl Dahl"_s, u"Anna Berg"_s, u"Eva Fors"_s, u"Lena Moberg"_s, u"Karl Lund"_s};
        QTest::newRow("no sort: the order of the file") << QString() << QString() << familyNames();
        // The year plays no part, so Lena Moberg, the oldest, comes last of the dated members.
        // Anna Berg (March 9) precedes Carl Dahl (March 10) by the day key, as their months are
        // equal.
        QTest::newRow("birthdays: month, day, then name")
            << QString() << u"+month({Individual.BirthDay}), +day({Individual.BirthDay}), +{Individual.Name}"_s
            << QStringList{u"Eva Fors"_s, u"Ida Jansson"_s, u"Anna Berg"_s, u"Carl Dahl"_s, u"Gustav Holm"_s, u"Lena Moberg"_s, u"Karl Lund"_s};
    }

    // The empty formula selects all members, so only the order can make a row fail.
    void order()
    {
        QFETCH(QString, sort);
        QFETCH(QString, templateOrder);
        QFETCH(QStringList, names);
        QCOMPARE(selected(QString(), sort, ParseSortList(templateOrder, QStringLiteral("the order"))), names);
    }

    // Names compare ignoring case and accents whatever the process locale; under C or
    // POSIX by the Unicode root order, otherwise by the user's language.
    void nameOrderFollowsTheLocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QStringList>("names");
        // Comparing by character code would give Gus, Zed, anna, Émile, Ölof: capitals before
        // small letters and accented letters after both. The expected list differs from that in
        // every place.
        QTest::newRow("C") << u"C"_s
                           << QStringList{u"anna Berg"_s, u"Émile Zola"_s, u"Gus Tam"_s, u"Ölof Ek"_s, u"Zed Ray"_s};
        QTest::newRow("POSIX") << u"POSIX"_s
                               << QStringList{u"anna Berg"_s, u"Émile Zola"_s, u"Gus Tam"_s, u"Ölof Ek"_s, u"Zed Ray"_s};
        QTest::newRow("Swedish: Ö after Z") << u"sv_SE"_s
                                            << QStringList{u"anna Berg"_s, u"Émile Zola"_s, u"Gus Tam"_s, u"Zed Ray"_s, u"Ölof Ek"_s};
    }
    void nameOrderFollowsTheLocale()
    {
        QFETCH(QString, locale);
        QFETCH(QStringList, names);
        const QString path = program_.file(u"names.mdb"_s);
        QList<FixtureRecord> records;
        // Stored in an order that matches none of the expected lists, so an unsorted result cannot
        // pass.
        for (const QString& name : {u"Zed Ray"_s, u"Gus Tam"_s, u"Ölof Ek"_s, u"anna Berg"_s, u"Émile Zola"_s})
            records << FixtureRecord{{u"Name"_s, name}};
        WriteFamilyFile(path, records);
        // A default-constructed QLocale takes on the current default, which is kept here to be put
        // back below.
        const QLocale before;
        // Must come before the source is opened and the names are sorted, as the order is to
        // follow this locale.
        QLocale::setDefault(QLocale(locale));
        QStringList order;
        {
            // The inner block ends the life of the source, and with it its use of the file, before
            // the locale is changed back.
            ReportSource source(path);
            for (qint64 id : source.select(Formula::parse(QString()),
                                           {ParseSortKey(rangeformula::sortField(rangeformula::Order::NameAscending), u"sort"_s)}))
                order << source.fetch(id)[0].toString();
        }
        // Restored before the comparison, because a failing QCOMPARE returns from the function at
        // once and would leave the row's locale set for the tests that follow.
        QLocale::setDefault(before);
        QCOMPARE(order, names);
    }

    // Positions in the messages count from 1. {Individual.BirthDay} takes characters 1 to 21 and
    // "<=" 23 and 24, so the value after it starts at 26.
    void unreadableStrings_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QString>("sort");
        QTest::addColumn<QString>("error");
        const QString f = QStringLiteral("Error in the selection formula at character ");
        // The message shows the date as it was understood, so 02 comes back as 2.
        QTest::newRow("no calendar date") << u"{Individual.BirthDay} <= date(1948, 02, 30)"_s << QString()
                                          << f + u"26: date(1948, 2, 30) is no calendar date."_s;
        // The string has 24 characters; the error is placed just behind the last one.
        QTest::newRow("ends too early") << u"{Individual.BirthDay} <="_s << QString() << f + u"25: the formula ends too early."_s;
        QTest::newRow("unknown field") << u"{Individual.Birthplace} = 'x'"_s << QString()
                                       << f + u"1: the table Individual has no field Birthplace."_s;
        QTest::newRow("other table") << u"{Family.Name} = 'x'"_s << QString() << f + u"1: {Family.Name} is no field of the table Individual."_s;
        QTest::newRow("date against text") << u"{Individual.BirthDay} = 'x'"_s << QString()
                                           << f + u"25: a date cannot be compared with a text."_s;
        QTest::newRow("no condition") << u"{Individual.Name}"_s << QString() << f + u"1: a condition is expected here, not a text."_s;
        // The first date fills characters 26 to 41, so the second one, standing where "to" should
        // be, begins at 43.
        QTest::newRow("in without to") << u"{Individual.BirthDay} in date(1900, 1, 1) date(1901, 1, 1)"_s << QString()
                                       << f + u"43: \"to\" is expected here."_s;
        // The position is that of the opening brace, not of the end of the string where the
        // missing brace is noticed.
        QTest::newRow("not closed") << u"{Individual.BirthDay"_s << QString() << f + u"1: the field reference is not closed with \"}\"."_s;
        QTest::newRow("sort without sign") << QString() << u"{Individual.Name}"_s
                                           << u"Error in sort field 0 at character 1: \"+\" (ascending) or \"-\" (descending) is expected here."_s;
    }

    void unreadableStrings()
    {
        QFETCH(QString, formula);
        QFETCH(QString, sort);
        QFETCH(QString, error);
        ReportEngine engine(MakePageRenderer(nullptr));
        try {
            produce(QStringLiteral("Indlist.rpt"), formula, sort, engine);
            // Reached only if nothing was thrown; QFAIL then ends the test, so the checks after
            // the catch are skipped.
            QFAIL("the engine produced a report");
        } catch (const ReportError& e) {
            QCOMPARE(e.text(), error);
        }
        // The engine keeps the text as well as throwing it, for callers that ask afterwards.
        QCOMPARE(engine.lastErrorText(), error);
        // produce removed any older out.pdf first, so a file found here could only come from this
        // failed run.
        QVERIFY(!QFile::exists(program_.file(QStringLiteral("out.pdf"))));
    }

    void detailedReportPdf()
    {
        // The main window holds the family open meanwhile; the engine reads it anyway.
        auto held = Database::OpenDatabase(family_);
        ReportEngine engine(MakePageRenderer(nullptr));
        const QString text = produce(QStringLiteral("Indlist.rpt"), QString(), rangeformula::sortField(rangeformula::Order::BornAscending), engine);
        QCOMPARE(engine.pagesProduced(), 1);
        QCOMPARE(pdfPages(program_.file(QStringLiteral("out.pdf"))), 1);
        // namesInOrder gives the names in the order the text shows them, so this checks the order
        // on the page and that nobody is missing.
        QCOMPARE(namesInOrder(text, familyNames()),
                 (QStringList{u"Lena Moberg"_s, u"Eva Fors"_s, u"Anna Berg"_s, u"Carl Dahl"_s, u"Gustav Holm"_s, u"Ida Jansson"_s, u"Karl Lund"_s}));
        // Covers heading, data file name, page count and the details of the members; dates appear
        // as month/day/year.
        for (const QString& s : QStringList{u"Detailed Report of Family Members"_s, u"family.mdb"_s, u"page 1 of 1"_s, u"Female"_s, u"03/09/1948"_s, u"Uppsala"_s,
                                            u"05/06/2001"_s, u"Visby"_s, u"Olof Berg"_s, u"Maria Berg"_s, u"Per Nyberg (06/01/1970 - 02/03/1990); Nils Ek (from 08/08/1992)"_s,
                                            u"Sara Nyberg, Tom Nyberg"_s, u"Britt Berg"_s, u"Loved the sea."_s})
            QVERIFY2(text.contains(s), qPrintable(s));
        QVERIFY(text.contains(QStringLiteral("Printed ") + QDate::currentDate().toString(QStringLiteral("MM/dd/yyyy"))));
        // Karl Lund has neither birth date nor place: his block has no "Born" line.
        QCOMPARE(text.count(u"Born"_s), int(familyNames().size()) - 1);
        QCOMPARE(pdfTitle(program_.file(QStringLiteral("out.pdf"))), u"Detailed Report of Family Members"_s);
    }

    void birthdayReportPdf()
    {
        ReportEngine engine(MakePageRenderer(nullptr));
        // Neither formula nor sort is passed, so everybody is listed and birthday.rpt itself
        // decides the order.
        const QString text = produce(QStringLiteral("birthday.rpt"), QString(), QString(), engine);
        QCOMPARE(namesInOrder(text, familyNames()),
                 (QStringList{u"Eva Fors"_s, u"Ida Jansson"_s, u"Anna Berg"_s, u"Carl Dahl"_s, u"Gustav Holm"_s, u"Lena Moberg"_s, u"Karl Lund"_s}));
        const int year = QDate::currentDate().year();
        // The age is the one reached during the current year, whether or not March 10 has passed:
        // a report printed in 2030 would end this line with 82.
        QCOMPARE(lineWith(text, QStringLiteral("Carl Dahl")), QStringLiteral("Carl Dahl March 10 1948 %1").arg(year - 1948));
        // The dead reach no age; the undated have no birthday.
        QCOMPARE(lineWith(text, QStringLiteral("Anna Berg")), QStringLiteral("Anna Berg March 9 1948"));
        QCOMPARE(lineWith(text, QStringLiteral("Karl Lund")), QStringLiteral("Karl Lund"));
        QVERIFY(text.contains(QStringLiteral("Birthday Report of Family Members")));
        QVERIFY(text.contains(QStringLiteral("Year of birth")));
    }

    // Uses enough members to force page breaks, then checks that the count, order and content of
    // the records survive them.
    void manyPages()
    {
        QList<FixtureRecord> many;
        QStringList names;
        for (int i = 0; i < 150; ++i) {
            // Padding to three digits makes the order of the names equal to that of the numbers;
            // without it, Person10 would sort before Person9.
            names << QStringLiteral("Person%1 Test").arg(i, 3, 10, QLatin1Char('0'));
            many.append({{u"Name"_s, names.last()}, {u"BirthDay"_s, QDate(1900, 1, 1).addDays(i * 50)}, {u"Child1"_s, QStringLiteral("Kid %1 Ελένη Åström").arg(i)}});
        }
        const QString path = program_.file(QStringLiteral("many.mdb"));
        WriteFamilyFile(path, many);
        ReportEngine engine(MakePageRenderer(nullptr));
        engine.setDestination(ReportEngine::ToFile);
        const QString pdf = program_.file(QStringLiteral("many.pdf"));
        engine.setOutputFile(pdf);
        engine.setDataFile(0, path);
        engine.setTemplateFile(QStringLiteral("Indlist.rpt"));
        // The reverse of the order of storage, so the result shows that the sort was applied.
        engine.setSortField(0, rangeformula::sortField(rangeformula::Order::NameDescending));
        engine.setAction(1);
        const int pages = engine.pagesProduced();
        // At least three pages, so that one has a break both before and after it.
        QVERIFY(pages > 2);
        QCOMPARE(pdfPages(pdf), pages);
        const QString text = pdfText(pdf);
        QStringList reversed(names.crbegin(), names.crend());
        QCOMPARE(namesInOrder(text, names), reversed);
        // Page 1 already has to show the total, so the number of pages must be known before the
        // first page is drawn.
        for (int p = 1; p <= pages; ++p)
            QVERIFY(text.contains(QStringLiteral("page %1 of %2").arg(p).arg(pages)));
        QCOMPARE(text.count(QStringLiteral("Kid ")), 150); // no member lost or doubled at a page break
        QCOMPARE(text.count(u"Ελένη Åström"_s), 150);      // letters of every alphabet come back as typed
    }

    // Runs the same check over both templates, as each prints different fields.
    void scriptsWithoutAFont_data()
    {
        QTest::addColumn<QString>("templ");
        QTest::newRow("detailed report") << u"Indlist.rpt"_s;
        QTest::newRow("birthday report") << u"birthday.rpt"_s;
    }

    // Scripts the report font lacks and that this machine may have no font for at all:
    // the report is written, a valid PDF, and its text reads back as it was stored.
    void scriptsWithoutAFont()
    {
        QFETCH(QString, templ);
        const QString path = program_.file(u"scripts.mdb"_s);
        WriteFamilyFile(path, scriptFamily());
        ReportEngine engine(MakePageRenderer(nullptr));
        const QString pdf = program_.file(u"scripts.pdf"_s);
        engine.setDestination(ReportEngine::ToFile);
        engine.setOutputFile(pdf);
        engine.setDataFile(0, path);
        engine.setTemplateFile(templ);
        engine.setAction(1);
        // Compares what the engine reports with what the file holds; the number itself may vary
        // with the fonts on the machine.
        QCOMPARE(pdfPages(pdf), engine.pagesProduced());
        const QString text = pdfText(pdf);
        for (const QString& name : scriptNames())
            QVERIFY2(readsBack(text, name), qPrintable(name));
        // Only the detailed report is checked for remarks; for the birthday report the names are
        // enough.
        if (templ == u"Indlist.rpt"_s)
            for (const QString& remark : scriptRemarks())
                QVERIFY2(readsBack(text, remark), qPrintable(remark));
    }

    // While a PDF is saved over a file, that file is still the old one and nothing else lies
    // beside it, so a crash on the way leaves it as it was; the PDF takes its place whole.
    void pdfTakesItsPlaceWhenComplete()
    {
        // Does the real measuring and saving, but calls midway from the progress callback, which
        // gives the test a look at the folder while the PDF is being written.
        struct Renderer : ReportRenderer {
            std::function<void()> midway;
            int render(const ReportRun& run) override
            {
                ReportLayout layout(run);
                // Measured before saving, and pageCount is read from the same layout afterwards.
                layout.measure();
                // The callback may come more than once; each call overwrites the last findings.
                // Returning true lets the saving go on.
                SaveReportPdf(layout, run.outputFile, run.layout.title, [this](ReportPhase, qsizetype, qsizetype) {
                    midway();
                    return true;
                });
                return layout.pageCount();
            }
        };
        // A folder of its own, so that the listings hold nothing but what this test and the save
        // put there.
        QTemporaryDir dir;
        const QString target = dir.filePath(u"report.pdf"_s);
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("the report before\n");
        old.close();
        QStringList filesMidway;
        QByteArray contentMidway;
        auto renderer = std::make_unique<Renderer>();
        // Set before the renderer is moved into the engine, after which the test has no pointer to
        // it. The captured variables are declared ahead of the engine and so outlive it.
        renderer->midway = [&] {
            // Hidden files are listed too, so a temporary file with a leading dot would not go
            // unnoticed.
            filesMidway = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
            QFile f(target);
            // A file that cannot be opened gives empty content, which fails the comparison with
            // the old text below.
            contentMidway = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        ReportEngine engine(std::move(renderer));
        engine.setDestination(ReportEngine::ToFile);
        engine.setOutputFile(target);
        engine.setDataFile(0, family_);
        engine.setTemplateFile(u"Indlist.rpt"_s);
        engine.setAction(1);
        // Also fails if midway was never called, since the list would then be empty.
        QCOMPARE(filesMidway, QStringList{u"report.pdf"_s});
        QCOMPARE(contentMidway, QByteArray("the report before\n"));
        QCOMPARE(pdfPages(target), 1);
        // Once the save is done, no working file may be left beside the PDF either.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{u"report.pdf"_s});
    }

    // %1 stands for the program folder, whose path is known only at run time; inputErrors fills it
    // in.
    void inputErrors_data()
    {
        QTest::addColumn<QString>("templ");
        QTest::addColumn<QString>("dataFile");
        QTest::addColumn<QString>("error");
        QTest::newRow("template missing") << u"Missing.rpt"_s << u"family.mdb"_s
                                          << QStringLiteral("Cannot find the report template \"Missing.rpt\" in the program folder %1.");
        QTest::newRow("data file missing") << u"Indlist.rpt"_s << u"gone.mdb"_s << QStringLiteral("Cannot find the data file \"%1/gone.mdb\".");
        // The template serves as a data file that does exist but is no database, which sets this
        // case apart from the missing file above.
        QTest::newRow("data file no family") << u"Indlist.rpt"_s << u"Indlist.rpt"_s
                                             << QStringLiteral("The data file \"%1/Indlist.rpt\" is no family database.");
    }

    void inputErrors()
    {
        QFETCH(QString, templ);
        QFETCH(QString, dataFile);
        QFETCH(QString, error);
        ReportEngine engine(MakePageRenderer(nullptr));
        engine.setDestination(ReportEngine::ToFile);
        engine.setOutputFile(program_.file(QStringLiteral("err.pdf")));
        engine.setDataFile(0, program_.file(dataFile));
        engine.setTemplateFile(templ);
        // The throw is expected within this line, so the test goes on and can check the kept text.
        QVERIFY_THROWS_EXCEPTION(ReportError, engine.setAction(1));
        QCOMPARE(engine.lastErrorText(), error.arg(program_.path()));
    }

    void templateChangesTheReport()
    {
        // A template is read at every run: a changed file changes the next report.
        QTemporaryDir other;
        // A full path outside the program folder, whereas the other tests give bare template
        // names.
        const QString path = other.filePath(QStringLiteral("Own.rpt"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Sets every visible part itself: title, descending name order, footer with placeholders,
        // and two columns. The checks below look for each of them.
        f.write("[Report]\nTitle = Our Own List\nLayout = Table\nOrder = -{Individual.Name}\n"
                "[Page]\nSize = Letter\nOrientation = Landscape\nFooter = Sheet {page}/{pages}\n"
                "[Field]\nLabel = Who\nValue = {Individual.Name}\n[Field]\nLabel = Where\nValue = {Individual.BornPlace}\n");
        // Closing flushes the text to disk; the engine opens the file by its path and might
        // otherwise read it incomplete.
        f.close();
        ReportEngine engine(MakePageRenderer(nullptr));
        const QString text = produce(path, QString(), QString(), engine);
        QVERIFY(text.contains(QStringLiteral("Our Own List")));
        QVERIFY(text.contains(QStringLiteral("Sheet 1/1")));
        // The sex is no field of this template, so its text must not appear though the records
        // hold it.
        QVERIFY(!text.contains(QStringLiteral("Female")));
        QCOMPARE(lineWith(text, QStringLiteral("Anna Berg")), QStringLiteral("Anna Berg Uppsala"));
        // The minus sign in the template's order puts the last name of the alphabet first.
        QCOMPARE(namesInOrder(text, familyNames()).first(), QStringLiteral("Lena Moberg"));
    }

    void templateFaults_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("error");
        // %1 is the line of the template, counted from 1; the rows add what is wrong there.
        const QString at = QStringLiteral("The report template \"Bad.rpt\", line %1: ");
        QTest::newRow("unknown setting") << QByteArray("[Report]\nTitle = x\nColour = red\n") << at.arg(3) + u"[report] has no setting Colour."_s;
        QTest::newRow("unknown field") << QByteArray("[Report]\n[Field]\nValue = {Individual.Age}\n")
                                       << at.arg(3) + u"the value at character 1: the table Individual has no field Age."_s;
        QTest::newRow("page size") << QByteArray("[Report]\n[Page]\nSize = B5\n")
                                   << at.arg(3) + u"Size must be one of A3, A4, A5, Letter, Legal, not \"B5\"."_s;
        // Two positions are combined: the line within the template and the character within the
        // value. "+month(" takes seven characters, so the field that is no date starts at 8.
        QTest::newRow("order") << QByteArray("[Report]\nOrder = +month({Individual.Name})\n[Field]\nValue = {Individual.Name}\n")
                               << at.arg(2) + u"the order at character 8: month needs a date field."_s;
        // No line number here, as a section that is absent has no line to point to.
        QTest::newRow("no report section") << QByteArray("[Field]\nValue = {Individual.Name}\n")
                                           << QStringLiteral("The report template \"Bad.rpt\" is no report template: it has no [Report] section.");
    }

    void templateFaults()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, error);
        try {
            // Parses the text directly; no file called Bad.rpt is needed, the name only appears in
            // the messages.
            ReportTemplate::parse(QString::fromUtf8(content), QStringLiteral("Bad.rpt"));
            QFAIL("the template was read");
        } catch (const ReportError& e) {
            QCOMPARE(e.text(), error);
        }
    }
};

// Supplies main with the Qt application object and runs the slots. The moc include after it is
// needed because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestEngine)
#include "tst_engine.moc"
