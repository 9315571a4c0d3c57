// The import's table of cross-references: one number per text, however many texts, and
// every text back as it was read.
#include "gedcom/XrefTable.h"

#include <QTest>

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
};

QTEST_GUILESS_MAIN(TstXrefTable)
#include "tst_xreftable.moc"
