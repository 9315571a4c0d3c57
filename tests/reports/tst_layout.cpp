// A remark of 200,000 characters in the detailed report, in words and without blanks, with
// and without line breaks: broken into lines that hold all of it in order, each line as
// full as the page's width allows and no wider, every page full up to the last, and the
// same pages again when they are painted in another order (as the preview may).
#include "reports/engine/ReportEngine.h"
#include "reports/render/PageCanvas.h"
#include "reports/render/PageRenderer.h"
#include "reports/render/ReportLayout.h"
#include "reports/render/TextMeasure.h"
#include "tests/reports/ReportFixture.h"

#include <QRegularExpression>
#include <QTest>
#include <set>

using namespace reportfixture;
using namespace Qt::StringLiterals;

namespace {

struct Drawn {
    QFont font;
    qreal x;
    qreal baseline;
    QString text;
    bool operator==(const Drawn& o) const { return font == o.font && x == o.x && baseline == o.baseline && text == o.text; }
};

using Page = std::vector<Drawn>;

class Recorder : public PageCanvas {
public:
    Page page;
    qreal right = 0; // where the rules end: the right edge of the text
    void text(const QFont& font, qreal x, qreal baseline, const QString& text) override { page.push_back({font, x, baseline, text}); }
    void line(qreal x1, qreal, qreal x2, qreal, qreal) override { right = std::max({right, x1, x2}); }
};

// Paints every page, first to last and then last to first.
class RecordingRenderer : public ReportRenderer {
public:
    std::vector<Page> forward, backward;
    qreal right = 0;
    int render(const ReportRun& run) override
    {
        ReportLayout layout(run);
        layout.measure();
        const int n = layout.pageCount();
        forward.resize(static_cast<size_t>(n));
        backward.resize(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            Recorder r;
            layout.paintPage(r, i);
            forward[static_cast<size_t>(i)] = r.page;
            right = r.right;
        }
        for (int i = n - 1; i >= 0; --i) {
            Recorder r;
            layout.paintPage(r, i);
            backward[static_cast<size_t>(i)] = r.page;
        }
        return n;
    }
};

// Numbered words ("w000001"), apart by a blank or none, with a line break every
// `breakEvery` words (0: none), cut to `chars` characters.
QString remarkOf(int chars, bool blanks, int breakEvery)
{
    QString out;
    for (int i = 0; out.size() < chars; ++i) {
        if (i > 0 && breakEvery > 0 && i % breakEvery == 0)
            out += QLatin1Char('\n');
        else if (i > 0 && blanks)
            out += QLatin1Char(' ');
        out += u"w%1"_s.arg(i, 6, 10, QLatin1Char('0'));
    }
    out.truncate(chars);
    if (!out.back().isLetterOrNumber())
        out.back() = QLatin1Char('x'); // a blank at the end is rightly not shown
    return out;
}

// The numbered words of `text`, in order.
QStringList wordsIn(const QString& text)
{
    static const QRegularExpression word(u"w\\d{6}"_s);
    QStringList out;
    for (auto it = word.globalMatch(text); it.hasNext();)
        out << it.next().captured();
    return out;
}

const QString kName = u"Long Remark"_s;

} // namespace

class TestLayout : public QObject {
    Q_OBJECT
    TestProgramDir program_;

private slots:
    void longRemark_data()
    {
        QTest::addColumn<QString>("remark");
        QTest::newRow("words") << remarkOf(200000, true, 0);
        QTest::newRow("words in lines") << remarkOf(200000, true, 7);
        QTest::newRow("no blanks") << remarkOf(200000, false, 0);
        QTest::newRow("no blanks in lines") << remarkOf(200000, false, 150);
    }

    void longRemark()
    {
        QFETCH(QString, remark);
        const QString family = program_.file(u"long.mdb"_s);
        WriteFamilyFile(family, {{{u"Name"_s, kName}, {u"Remark"_s, remark}}});
        auto owned = std::make_unique<RecordingRenderer>();
        RecordingRenderer& rec = *owned;
        ReportEngine engine(std::move(owned));
        engine.setDestination(ReportEngine::ToWindow); // the recorder takes the pages
        engine.setDataFile(0, family);
        engine.setTemplateFile(u"Indlist.rpt"_s);
        engine.setAction(1);
        const int pages = engine.pagesProduced();
        QVERIFY(pages > 20);
        QVERIFY(rec.forward == rec.backward);

        auto isFrame = [](const QString& t) {
            return t == u"Detailed Report of Family Members"_s || t == u"long.mdb"_s || t.startsWith(u"Printed "_s)
                   || t.startsWith(u"page "_s);
        };
        auto isRemark = [&](const QString& t) { return !isFrame(t) && t != kName && t != u"Born"_s && t != u"Remarks"_s; };

        // Every line on the page, below the heading and above the footer, one line apart;
        // each page holds as many lines as the first, the last page at most as many.
        std::vector<const Drawn*> lines;
        int full = 0;
        for (int p = 0; p < pages; ++p) {
            const Page& page = rec.forward[static_cast<size_t>(p)];
            qreal top = 0, bottom = 0;
            std::set<qreal> rows;
            for (const Drawn& d : page) {
                if (d.text.startsWith(u"Printed "_s))
                    top = d.baseline;
                else if (d.text.startsWith(u"page "_s))
                    bottom = d.baseline;
                else if (!isFrame(d.text))
                    rows.insert(d.baseline);
                if (isRemark(d.text))
                    lines.push_back(&d);
            }
            QVERIFY(!rows.empty());
            QVERIFY2(*rows.begin() > top && *rows.rbegin() < bottom, qPrintable(u"page %1"_s.arg(p + 1)));
            if (p == 0)
                full = static_cast<int>(rows.size());
            if (p + 1 < pages)
                QCOMPARE(static_cast<int>(rows.size()), full);
            else
                QVERIFY(static_cast<int>(rows.size()) <= full);
        }

        // The lines, read in order, are the remark: nothing lost, doubled or moved; a line is
        // broken at a blank where there is one, and only where the next word or letter would
        // not have fitted; no line reaches past the right edge.
        const TextMeasure m(lines.front()->font);
        qsizetype at = 0;
        for (size_t i = 0; i < lines.size(); ++i) {
            const Drawn& d = *lines[i];
            if (i > 0 && at < remark.size() && (remark[at] == QLatin1Char(' ') || remark[at] == QLatin1Char('\n')))
                ++at;
            QCOMPARE(remark.mid(at, d.text.size()), d.text);
            at += d.text.size();
            const qreal room = rec.right - d.x;
            QVERIFY(m.width(d.text) <= room + 0.01);
            if (i + 1 < lines.size() && remark[at] != QLatin1Char('\n')) {
                const QString& next = lines[i + 1]->text;
                const QString longer = remark[at] == QLatin1Char(' ') ? d.text + QLatin1Char(' ') + next.section(QLatin1Char(' '), 0, 0)
                                                                      : d.text + next.front();
                QVERIFY2(m.width(longer) > room, qPrintable(d.text));
            }
        }
        QCOMPARE(at, remark.size());

        // And the PDF has those pages and every word.
        const QString pdf = program_.file(u"long.pdf"_s);
        ReportEngine toFile(MakePageRenderer(nullptr));
        toFile.setDestination(ReportEngine::ToFile);
        toFile.setOutputFile(pdf);
        toFile.setDataFile(0, family);
        toFile.setTemplateFile(u"Indlist.rpt"_s);
        toFile.setAction(1);
        QCOMPARE(toFile.pagesProduced(), pages);
        QCOMPARE(pdfPages(pdf), pages);
        if (remark.contains(QLatin1Char(' ')))
            QCOMPARE(wordsIn(pdfText(pdf)), wordsIn(remark));
    }
};

QTEST_MAIN(TestLayout)
#include "tst_layout.moc"
