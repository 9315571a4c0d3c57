// An in-place edit whose Update meets a failing disk, at each write and sync of that
// command: the user reads the store's text, the record stays as it was before the edit,
// the typed text is kept for another try, and once the disk works again the edit is
// stored and the file reopens intact with every earlier change.
#include "../individuals/IndividualsFixture.h"

#include "db/Database.h"
#include "db/DbError.h"
#include "db/sqlite/SqliteStore.h"
#include "platform/MsgBox.h"
#include "tests/robust/FaultVfs.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

QString n(const char* s) { return QString::fromUtf8(s); }

const QStringList kStoreTexts{n("Database or disk is full."), n("Disk I/O error.")};

// Replaces the box's text from the keyboard and leaves the box, as the user would.
void typeInto(QWidget* b, const QString& text)
{
    b->setFocus(Qt::MouseFocusReason);
    if (auto* e = qobject_cast<QLineEdit*>(b))
        e->selectAll();
    else if (auto* c = qobject_cast<QComboBox*>(b))
        c->lineEdit()->selectAll();
    else if (auto* t = qobject_cast<QPlainTextEdit*>(b))
        t->selectAll();
    QTest::keyClick(b, Qt::Key_Delete);
    // A long text is pasted rather than typed key by key: it ends as an edit all the same.
    if (auto* t = qobject_cast<QPlainTextEdit*>(b); t && text.size() > 20)
        t->insertPlainText(text);
    else
        QTest::keyClicks(b, text);
}

void leave(frmMain& w) { w.tName->setFocus(Qt::MouseFocusReason); }

struct Edit {
    const char* box;
    const char* column;
    const char* typed;
    const char* storedAs;
};

// A long remark spills over pages of its own, so its Update has the most writes.
const Edit kEdits[] = {
    {"tNote", "Remark", nullptr, nullptr},
    {"tBornDate", "BirthDay", "7/1/1951", "1951-07-01"},
    {"cboSex", "Sex", "Female", "Female"},
};

QString typedText(const Edit& e) { return e.typed ? n(e.typed) : QString(5000, QLatin1Char('m')); }
QString storedText(const Edit& e) { return e.storedAs ? n(e.storedAs) : typedText(e); }

QString integrity(const QString& path)
{
    try {
        auto db = Database::OpenDatabase(path);
        Statement st(sqliteHandle(*db), n("PRAGMA integrity_check"));
        return st.step() ? st.columnText(0) : QString();
    } catch (const DbError& e) {
        return e.text();
    }
}

const QList<FixtureRecord> kFamily{
    {{n("Name"), n("John Smith")}, {n("Sex"), n("Male")}, {n("BirthDay"), QDate(1950, 6, 15)}, {n("Remark"), n("Farmer")}},
    {{n("Name"), n("Mary Smith")}, {n("Sex"), n("Female")}},
};

} // namespace

class tst_failedupdate : public QObject {
    Q_OBJECT

private slots:
    void cleanup()
    {
        faultvfs::reset();
        Database::setVfsName({});
    }
    void failedEditIsToldAndUndone_data();
    void failedEditIsToldAndUndone();
};

void tst_failedupdate::failedEditIsToldAndUndone_data()
{
    QTest::addColumn<int>("edit");
    QTest::addColumn<int>("op");
    QTest::addColumn<int>("n");
    QTest::addColumn<bool>("sticky");

    for (int e = 0; e < int(std::size(kEdits)); ++e) {
        // The writes and syncs of this edit, counted on a disk that works.
        MainWindowFixture f;
        Database::setVfsName(faultvfs::name());
        QVERIFY(f.open(kFamily));
        typeInto(f.w->findChild<QWidget*>(n(kEdits[e].box)), typedText(kEdits[e]));
        faultvfs::reset();
        leave(*f.w);
        const int writes = faultvfs::count(faultvfs::Op::Write), syncs = faultvfs::count(faultvfs::Op::Sync);
        QCOMPARE(f.stored(n("John Smith"), n(kEdits[e].column)).toString(), storedText(kEdits[e]));
        f.st.closeFamily();
        Database::setVfsName({});
        QVERIFY(writes > 0 && syncs > 0);

        // Every write and sync for the long remark; the first write and the last sync for the others.
        for (bool sticky : {false, true}) {
            for (int k = 1; k <= writes; ++k)
                if (e == 0 || k == 1)
                    QTest::addRow("%s write %d/%d%s", kEdits[e].box, k, writes, sticky ? " onwards" : "")
                        << e << int(faultvfs::Op::Write) << k << sticky;
            for (int k = 1; k <= syncs; ++k)
                if (e == 0 || k == syncs)
                    QTest::addRow("%s sync %d/%d%s", kEdits[e].box, k, syncs, sticky ? " onwards" : "")
                        << e << int(faultvfs::Op::Sync) << k << sticky;
        }
    }
}

void tst_failedupdate::failedEditIsToldAndUndone()
{
    QFETCH(int, edit);
    QFETCH(int, op);
    QFETCH(int, n);
    QFETCH(bool, sticky);
    const Edit& e = kEdits[edit];
    const QString column = ::n(e.column);

    MainWindowFixture f;
    Database::setVfsName(faultvfs::name());
    QVERIFY(f.open(kFamily));
    // An earlier change, stored before the disk fails.
    typeInto(f.w->tBornPlace, ::n("Leeds"));
    leave(*f.w);
    QCOMPARE(f.stored(::n("John Smith"), ::n("BornPlace")), QVariant(::n("Leeds")));
    const QVariant before = f.stored(::n("John Smith"), column);
    const QVariant inStore = f.w->rs().field(column);
    msgbox_test::clear();

    QWidget* box = f.w->findChild<QWidget*>(::n(e.box));
    typeInto(box, typedText(e));
    faultvfs::failAt(faultvfs::Op(op), n, sticky);
    leave(*f.w);
    QVERIFY2(faultvfs::failed() > 0, "the armed call was never made");
    faultvfs::reset(); // the disk works again

    QCOMPARE(msgbox_test::shown().size(), 1);
    const auto shown = msgbox_test::shown().constFirst();
    QVERIFY2(kStoreTexts.contains(shown.prompt), qPrintable(shown.prompt));
    QCOMPARE(shown.buttons, MsgButtons::OK);
    QCOMPARE(shown.icon, MsgIcon::None);
    QCOMPARE(f.w->rs().field(column), inStore);
    // (After a failure that lasted, the file has its journal beside it, which a reader of
    // its own cannot apply while the program holds the file; the reopening below checks it.)
    if (!sticky)
        QCOMPARE(f.stored(::n("John Smith"), column), before);
    QCOMPARE(f.w->tName->text(), ::n("John Smith"));

    // The typed text waits in its box; the next command stores it first.
    QVERIFY(f.w->StorePendingEdit());
    QCOMPARE(f.stored(::n("John Smith"), column).toString(), storedText(e));
    f.st.closeFamily();
    Database::setVfsName({});
    QCOMPARE(integrity(f.path), ::n("ok"));
    QCOMPARE(f.stored(::n("John Smith"), ::n("BornPlace")), QVariant(::n("Leeds")));
    QCOMPARE(f.stored(::n("John Smith"), column).toString(), storedText(e));
    QCOMPARE(ReadNames(f.path), (QStringList{::n("John Smith"), ::n("Mary Smith")}));
}

QTEST_MAIN(tst_failedupdate)
#include "tst_failedupdate.moc"
