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

void StartModalWatchdog(int timeoutMs)
{
    QTimer::singleShot(timeoutMs, [] {
        while (auto* w = QApplication::activeModalWidget()) {
            if (auto* d = qobject_cast<QDialog*>(w)) {
                qWarning("watchdog: a modal dialog was left open; rejecting it");
                d->reject();
                QCoreApplication::processEvents();
            } else {
                break;
            }
        }
    });
}
