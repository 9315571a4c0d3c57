#include "tests/support/TestSupport.h"

#include "db/Database.h"
#include "db/Recordset.h"
#include "db/Schema.h"
#include "db/postgres/PgStore.h"
#include "platform/CommonDialog.h"
#include "platform/MsgBox.h"
#include "platform/core/ProgramDir.h"

#include <QDialog>
#include <QFile>
#include <QPointer>
#include <QTest>
#include <sqlite3.h>

void WriteFamilyFile(const QString& path, const QList<FixtureRecord>& records, bool oneCommit)
{
    if (recordstore::isShared(path))
        PgStore::drop(path);
    else
        QFile::remove(path);
    auto db = Database::CreateDatabase(path);
    auto rs = db->OpenRecordset(QStringLiteral("Individual"));
    if (oneCommit)
        db->BeginTrans();
    for (const FixtureRecord& r : records) {
        rs->AddNew();
        for (auto it = r.begin(); it != r.end(); ++it)
            rs->setField(it.key(), it.value());
        rs->Update();
    }
    if (oneCommit)
        db->CommitTrans();
    rs->Close();
    db->Close();
}

namespace {

// A shared family read as stored, through a reader of its own: every value as its text.
QList<QVariant> readSharedRecord(const QString& uri, const QString& name)
{
    auto db = Database::OpenReadOnly(uri);
    QList<int> all;
    for (int i = 0; i < schema::ColumnCount; ++i)
        all << i;
    QList<QVariant> out;
    db->store().scan(all, [&](const StoredRow& row) {
        if (!out.isEmpty() || row.text(schema::Name) != name)
            return;
        for (int i = 0; i < schema::ColumnCount; ++i)
            out << (row.isNull(i) ? QVariant() : QVariant(row.text(i)));
    });
    return out;
}

} // namespace

QList<QVariant> ReadRecord(const QString& path, const QString& name)
{
    if (recordstore::isShared(path))
        return readSharedRecord(path, name);
    sqlite3* h = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &h, SQLITE_OPEN_READONLY, nullptr);
    QList<QVariant> out;
    QStringList cols;
    for (int i = 0; i < schema::ColumnCount; ++i)
        cols << schema::columnName(i);
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = QStringLiteral("SELECT %1 FROM Individual WHERE Name = ?1").arg(cols.join(QLatin1Char(','))).toUtf8();
    if (sqlite3_prepare_v2(h, sql.constData(), -1, &st, nullptr) == SQLITE_OK) {
        const QByteArray n = name.toUtf8();
        sqlite3_bind_text(st, 1, n.constData(), static_cast<int>(n.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(st) == SQLITE_ROW)
            for (int i = 0; i < schema::ColumnCount; ++i)
                out << (sqlite3_column_type(st, i) == SQLITE_NULL
                            ? QVariant()
                            : QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)))));
        sqlite3_finalize(st);
    }
    sqlite3_close(h);
    return out;
}

QList<QList<QVariant>> ReadAllRecords(const QString& path)
{
    QList<QList<QVariant>> out;
    for (const QString& name : ReadNames(path))
        out << ReadRecord(path, name);
    return out;
}

QStringList ReadNames(const QString& path)
{
    if (recordstore::isShared(path)) {
        QStringList names;
        Database::OpenReadOnly(path)->store().forEachName([&](QStringView n) { names << n.toString(); });
        return names;
    }
    sqlite3* h = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &h, SQLITE_OPEN_READONLY, nullptr);
    QStringList out;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(h, "SELECT Name FROM Individual ORDER BY rowid", -1, &st, nullptr) == SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW)
            out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
    }
    sqlite3_close(h);
    return out;
}

TestProgramDir::TestProgramDir()
{
    const QString from = QStringLiteral(LINEARY_PROGRAM_DIR);
    for (const char* n : {"Linearytemp.dbf", "LinearyHelp.html", "Indlist.rpt", "birthday.rpt"})
        QFile::copy(from + QLatin1Char('/') + QLatin1String(n), dir_.filePath(QLatin1String(n)));
    SetProgramDirectory(dir_.path());
}

TestProgramDir::~TestProgramDir() { SetProgramDirectory(QString()); }

QuietDialogs::QuietDialogs()
{
    msgbox_test::enable();
    msgbox_test::clear();
    commondialog_test::enable();
    commondialog_test::clear();
}

QuietDialogs::~QuietDialogs()
{
    msgbox_test::clear();
    msgbox_test::disable();
    commondialog_test::clear();
    commondialog_test::disable();
}

namespace {

// The time a watched dialog has on top of its whenModal's timeout before the watchdog acts.
constexpr int kGraceMs = 2000;

struct ModalWatch {
    const QMetaObject* type = nullptr;
    std::function<void(QWidget&)> body;
    int timeoutMs = 0;
    bool polling = true; // still looking for its dialog
    bool found = false;  // its dialog came (and `dialog` is it while it lives)
    QPointer<QWidget> dialog;
    bool overdue = false; // its deadline has passed
    int deadline = 0;     // only the latest deadline set counts
};

// The test case now running, as Qt Test names it: function and data row.
QByteArray runningCase()
{
    return QByteArray(QTest::currentTestFunction()) + '\0' + QByteArray(QTest::currentDataTag());
}

// The watches armed in one test case. It is the context of every timer they set: once it is
// gone, nothing it armed runs; until then each timer checks that its case still runs.
class CaseWatches : public QObject {
public:
    CaseWatches() : case_(runningCase()) { setParent(qApp); }
    bool running() const { return case_ == runningCase(); }
    std::vector<std::shared_ptr<ModalWatch>> watches;
    bool sweepDue = false; // a later look at dialogs whose time is up is already set

private:
    QByteArray case_;
};

QPointer<CaseWatches> armedWatches;

// A case's watches are dropped when the next case arms its first one: no callback of theirs
// can be on the stack then, since none of them does anything outside its own case.
CaseWatches& watchesOfRunningCase()
{
    if (!armedWatches || !armedWatches->running()) {
        delete armedWatches.data();
        armedWatches = new CaseWatches;
    }
    return *armedWatches;
}

QString described(const QWidget& w)
{
    const QString cls = QString::fromLatin1(w.metaObject()->className());
    return w.objectName().isEmpty() ? cls : QStringLiteral("%1 \"%2\"").arg(cls, w.objectName());
}

void failAndReject(QDialog& d, const QString& why)
{
    QTest::qFail(qPrintable(QStringLiteral("watchdog: %1; rejecting it").arg(why)), __FILE__, __LINE__);
    d.reject();
    QCoreApplication::processEvents();
}

// Rejects, from the top, each open dialog whose time is up: one found by watches that are all
// overdue, or, when `missed` is a watch whose own dialog never came, one no watch waits for.
// A dialog a watch is still in time for, or still looking for, stops it: those beneath cannot
// close before it, and are looked at again a little later.
void sweep(CaseWatches& c, const ModalWatch* missed)
{
    while (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        bool claimed = false, inTime = false, awaited = false;
        const ModalWatch* owner = nullptr;
        for (const auto& w : c.watches) {
            if (w->dialog == d) {
                claimed = true;
                owner = w.get();
                inTime = inTime || !w->overdue;
            } else if (w->polling && w->type->cast(d)) {
                awaited = true;
            }
        }
        if (claimed && !inTime)
            failAndReject(*d, QStringLiteral("%1 was still open %2 ms after it opened").arg(described(*d)).arg(owner->timeoutMs + kGraceMs));
        else if (!claimed && !awaited && missed)
            failAndReject(*d, QStringLiteral("no %1 opened; %2 was open instead")
                                  .arg(QString::fromLatin1(missed->type->className()), described(*d)));
        else
            break;
    }
    if (c.sweepDue)
        return;
    for (const auto& w : c.watches)
        if (w->overdue && w->dialog && w->dialog->isVisible()) {
            c.sweepDue = true;
            QTimer::singleShot(250, &c, [&c] {
                c.sweepDue = false;
                if (c.running())
                    sweep(c, nullptr);
            });
            return;
        }
}

// From now on `w` has its timeout and the grace to see its dialog, or once found to see it closed.
void setDeadline(CaseWatches& c, const std::shared_ptr<ModalWatch>& w)
{
    const int id = ++w->deadline;
    w->overdue = false;
    QTimer::singleShot(w->timeoutMs + kGraceMs, Qt::PreciseTimer, &c, [&c, w, id] {
        if (!c.running() || id != w->deadline)
            return;
        w->overdue = true;
        sweep(c, w->found ? nullptr : w.get());
    });
}

void poll(CaseWatches& c, const std::shared_ptr<ModalWatch>& w, int triesLeft)
{
    QWidget* m = QApplication::activeModalWidget();
    if (m && w->type->cast(m)) {
        w->polling = false;
        w->found = true;
        w->dialog = m;
        setDeadline(c, w);
        // Whatever the body holds goes when it is done with its dialog.
        const auto body = std::move(w->body);
        body(*m);
        return;
    }
    if (triesLeft <= 0) {
        w->polling = false;
        return;
    }
    QTimer::singleShot(10, &c, [&c, w, triesLeft] {
        if (c.running())
            poll(c, w, triesLeft - 1);
    });
}

} // namespace

void WatchModal(const QMetaObject& type, std::function<void(QWidget&)> body, int timeoutMs)
{
    CaseWatches& c = watchesOfRunningCase();
    auto w = std::make_shared<ModalWatch>();
    w->type = &type;
    w->body = std::move(body);
    w->timeoutMs = timeoutMs;
    c.watches.push_back(w);
    QTimer::singleShot(0, &c, [&c, w] {
        if (c.running())
            poll(c, w, w->timeoutMs / 10);
    });
    setDeadline(c, w);
}
