// The import's table of cross-references: one number per text, however many texts, and
// every text back as it was read.
#include "gedcom/SharedXrefs.h"
#include "gedcom/XrefTable.h"

#include <QTest>
#include <array>
#include <thread>
#include <vector>

class TstXrefTable : public QObject {
    Q_OBJECT

private slots:
    void numbersStayOnePerTextAcrossGrowth()
    {
        gedcom::XrefTable table;
        // Texts that differ in letter case, by one character or as a prefix are other texts.
        const QStringList seeds{QStringLiteral("I1"), QStringLiteral("i1"), QStringLiteral("I10"), QStringLiteral("I"),
                                QStringLiteral("Ü7")};
        QStringList texts = seeds;
        for (int i = 0; i < 5000; ++i) // far beyond the table's first size
            texts << QStringLiteral("F%1").arg(i);
        for (int i = 0; i < texts.size(); ++i)
            QCOMPARE(table.intern(texts[i]), i);
        QCOMPARE(table.size(), size_t(texts.size()));
        for (int i = texts.size() - 1; i >= 0; --i)
            QCOMPARE(table.intern(texts[i]), i);
        QCOMPARE(table.size(), size_t(texts.size()));

        table.stopInterning();
        for (int i = 0; i < texts.size(); ++i)
            QCOMPARE(table.text(i), texts[i]);
        QVERIFY(table.text(-1).isNull());
    }

    // Threads that race to find the keys must not change the numbers: they are counted in
    // the order the taking thread asks, as one table read in that order gives them.
    void numbersFollowTheTakingOrderWhateverTheThreadsDid()
    {
        QStringList texts{QStringLiteral("I1"), QStringLiteral("i1"), QStringLiteral("I10"), QStringLiteral("Ü7")};
        for (int i = 0; i < 20000; ++i) // beyond the first size of every shard
            texts << QStringLiteral("I%1").arg(i * 7919 % 20011);
        gedcom::SharedXrefs shared(64); // far too small: the tables grow while threads look up
        std::vector<std::vector<int>> keys(4, std::vector<int>(static_cast<size_t>(texts.size())));
        std::vector<std::thread> threads;
        for (size_t t = 0; t < keys.size(); ++t)
            threads.emplace_back([&, t] {
                // Each in an order of its own (steps prime to the count), so that the first to
                // meet a text varies.
                const qsizetype step = std::array<qsizetype, 4>{1, texts.size() - 1, 7, 13}[t];
                for (qsizetype k = 0; k < texts.size(); ++k) {
                    const qsizetype i = k * step % texts.size();
                    keys[t][static_cast<size_t>(i)] = shared.key(texts[i]);
                }
            });
        for (std::thread& t : threads)
            t.join();
        gedcom::XrefTable alone;
        for (qsizetype i = 0; i < texts.size(); ++i) {
            const int key = keys[0][static_cast<size_t>(i)];
            QVERIFY(key >= 0);
            for (const std::vector<int>& other : keys)
                QCOMPARE(other[static_cast<size_t>(i)], key);
            QCOMPARE(shared.number(key), alone.intern(texts[i]));
        }
        QCOMPARE(shared.size(), alone.size());

        shared.stopInterning();
        for (qsizetype i = 0; i < texts.size(); ++i)
            QCOMPARE(shared.text(static_cast<int>(alone.intern(texts[i]))), texts[i]);
        QVERIFY(shared.text(-1).isNull());
    }
};

QTEST_GUILESS_MAIN(TstXrefTable)
#include "tst_xreftable.moc"
