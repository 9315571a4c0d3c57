// The details of the import's first people, held side by side in one block: each person's
// back as it was given, a null text apart from an empty one.
#include "gedcom/HeldDetails.h"

#include <QTest>

namespace {

const QString KindA = QStringLiteral("a"), KindB = QStringLiteral("b");

void compareDetails(const gedcom::Details& got, const gedcom::Details& want)
{
    QCOMPARE(got.bornPlace, want.bornPlace);
    QCOMPARE(got.bornPlace.isNull(), want.bornPlace.isNull());
    QCOMPARE(got.deadPlace, want.deadPlace);
    QCOMPARE(got.deadPlace.isNull(), want.deadPlace.isNull());
    QCOMPARE(got.notes.size(), want.notes.size());
    for (size_t n = 0; n < want.notes.size(); ++n) {
        QCOMPARE(got.notes[n].first, want.notes[n].first);
        QCOMPARE(got.notes[n].first.isNull(), want.notes[n].first.isNull());
        QCOMPARE(got.notes[n].second, want.notes[n].second);
    }
    QCOMPARE(got.lines.size(), want.lines.size());
    for (size_t l = 0; l < want.lines.size(); ++l) {
        QCOMPARE(got.lines[l].kind, want.lines[l].kind);
        QCOMPARE(got.lines[l].text, want.lines[l].text);
        QCOMPARE(got.lines[l].noteRef, want.lines[l].noteRef);
        QCOMPARE(got.lines[l].noteRef.isNull(), want.lines[l].noteRef.isNull());
    }
}

} // namespace

class TstHeldDetails : public QObject {
    Q_OBJECT

private slots:
    void everyPersonBackAsGiven()
    {
        std::vector<gedcom::Details> people(5);
        people[0].bornPlace = QStringLiteral("Åbo");
        people[1].deadPlace = QStringLiteral("");
        people[1].notes = {{QStringLiteral("N1"), true}, {QString(), false}, {QStringLiteral(""), false}};
        people[2].lines = {gedcom::Line{&KindA, QStringLiteral("Birth: yes"), QString()},
                           gedcom::Line{&KindB, QStringLiteral("Name note: "), QStringLiteral("N2")}};
        // people[3] has nothing at all
        people[4].bornPlace = QStringLiteral("Köln");
        people[4].deadPlace = QStringLiteral("日本");
        people[4].notes = {{QStringLiteral("a\nb"), false}};
        people[4].lines = {gedcom::Line{&KindB, QStringLiteral("x"), QString()}};
        gedcom::HeldDetails held;
        for (const auto& d : people)
            held.add(d);
        QCOMPARE(held.size(), people.size());
        // Read out of order: a person's place in the block is worked out, not walked to.
        for (size_t p : {4, 0, 2, 1, 3})
            compareDetails(held.at(p), people[p]);
    }
};

QTEST_GUILESS_MAIN(TstHeldDetails)
#include "tst_helddetails.moc"
