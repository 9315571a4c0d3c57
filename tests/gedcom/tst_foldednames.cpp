// The import's folds of names: one number for names equal letter case aside, in any
// alphabet, another for every other name, and a fold found again only when a name has it.
#include "gedcom/FoldedNames.h"
#include "gedcom/FoldingThread.h"

#include <QTest>

class TstFoldedNames : public QObject {
    Q_OBJECT

private slots:
    void numbersFollowTheFolds_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<int>>("numbers");
        QTest::newRow("letter case") << QStringList{QStringLiteral("John /Smith/"), QStringLiteral("JOHN /SMITH/"), QStringLiteral("john /smith/")}
                                     << QList<int>{0, 0, 0};
        QTest::newRow("beyond ASCII") << QStringList{QStringLiteral("Jürgen /Müller/"), QStringLiteral("JÜRGEN /MÜLLER/"), QStringLiteral("Jurgen /Muller/"),
                                                     QStringLiteral("Σοφία"), QStringLiteral("ΣΟΦΊΑ")}
                                      << QList<int>{0, 0, 1, 2, 2};
        QTest::newRow("prefix and blank") << QStringList{QStringLiteral("Ann"), QStringLiteral("Anna"), QStringLiteral("Ann "), QStringLiteral("ann"), QString()}
                                          << QList<int>{0, 1, 2, 0, 3};
    }
    void numbersFollowTheFolds()
    {
        QFETCH(QStringList, names);
        QFETCH(QList<int>, numbers);
        const gedcom::FoldedNames folds(names.size(), [&](size_t i) { return names[static_cast<qsizetype>(i)]; });
        for (qsizetype i = 0; i < names.size(); ++i) {
            QCOMPARE(folds.of(static_cast<size_t>(i)), numbers[i]);
            QCOMPARE(folds.find(names[i].toCaseFolded()), numbers[i]);
        }
        QCOMPARE(folds.count(), size_t(*std::max_element(numbers.begin(), numbers.end()) + 1));
        QCOMPARE(folds.find(QStringLiteral("nobody of that name")), -1);
        QCOMPARE(folds.find(names.front().toUpper()), names.front() == names.front().toUpper() ? 0 : -1); // a fold, not any text
    }

    void manyNamesakesAmongManyNames()
    {
        // Far more people than the first table, namesakes spread among them.
        QStringList names;
        for (int i = 0; i < 30000; ++i)
            names << (i % 3 == 0 ? QStringLiteral("JOHN /smith/") : QStringLiteral("Person %1").arg(i / 3));
        const gedcom::FoldedNames folds(names.size(), [&](size_t i) { return names[static_cast<qsizetype>(i)]; });
        QCOMPARE(folds.count(), size_t(1 + 10000));
        for (qsizetype i = 0; i < names.size(); ++i)
            QCOMPARE(folds.of(static_cast<size_t>(i)), folds.find(names[i].toCaseFolded()));
        QCOMPARE(folds.of(0), folds.of(29997));
        QVERIFY(folds.of(1) == folds.of(2) && folds.of(1) != folds.of(4));
    }

    void foldedOnItsOwnThreadAsInOrder()
    {
        // Several batches, the table grown from its smallest on the way; namesakes in other
        // letter cases far apart, across batches.
        QStringList names;
        for (int i = 0; i < 20000; ++i)
            names << (i % 7 == 0 ? (i % 2 ? QStringLiteral("ÉMILE /Dupont/") : QStringLiteral("émile /DUPONT/")) : QStringLiteral("Name %1").arg(i % 9000));
        gedcom::FoldedNames direct([&](size_t i) { return names[static_cast<qsizetype>(i)]; });
        gedcom::FoldingThread thread;
        for (const QString& name : names) {
            direct.add(name);
            thread.add(name);
        }
        const auto taken = thread.take();
        QCOMPARE(taken->names.size(), size_t(names.size()));
        QCOMPARE(taken->names.text(19992), names[19992]);
        const gedcom::FoldedNames& folded = taken->folds;
        QCOMPARE(folded.people(), size_t(names.size()));
        QCOMPARE(folded.count(), direct.count());
        for (qsizetype i = 0; i < names.size(); ++i) {
            QCOMPARE(folded.of(static_cast<size_t>(i)), direct.of(static_cast<size_t>(i)));
            QCOMPARE(folded.find(names[i].toCaseFolded()), folded.of(static_cast<size_t>(i)));
        }
        QCOMPARE(folded.of(7), folded.of(19992)); // the two letter cases, first and last
        QCOMPARE(folded.of(1), folded.of(9001));
    }

    void aThreadLetGoOfUnfinished()
    {
        // A cancelled import lets go of the thread with names still waiting: it stops.
        gedcom::FoldingThread thread;
        for (int i = 0; i < 100000; ++i)
            thread.add(QStringLiteral("Name %1").arg(i));
    }
};

QTEST_GUILESS_MAIN(TstFoldedNames)
#include "tst_foldednames.moc"
