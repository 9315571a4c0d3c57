#pragma once
// A main window on a family file of the test's own, as the user would have it after Open.
#include "mainview/AppState.h"
#include "mainview/Module1.h"
#include "app/frmMain.h"
#include "db/Schema.h"
#include "tests/support/PgTestServer.h"
#include "tests/support/TestSupport.h"

#include <QPushButton>
#include <QTest>
#include <memory>

struct MainWindowFixture {
    TestProgramDir dir;
    QuietDialogs quiet;
    AppState st;
    std::unique_ptr<frmMain> w;
    QString path;

    // False when the window could not be shown and activated (focus tests need that).
    bool open(const QList<FixtureRecord>& records)
    {
        path = TestFamilyLocation(dir.path(), QStringLiteral("family.mdb"));
        WriteFamilyFile(path, records);
        return openWritten(!records.isEmpty());
    }

    // A family of people known by name only, as many as a long list needs, in one commit.
    bool openNames(const QStringList& names)
    {
        path = TestFamilyLocation(dir.path(), QStringLiteral("family.mdb"));
        QList<FixtureRecord> records;
        records.reserve(names.size());
        for (const QString& name : names)
            records << FixtureRecord{{QStringLiteral("Name"), name}};
        WriteFamilyFile(path, records, true);
        return openWritten(!names.isEmpty());
    }

    bool openWritten(bool anybody)
    {
        w = std::make_unique<frmMain>(st);
        w->show();
        w->activateWindow();
        if (!QTest::qWaitForWindowActive(w.get()) || !w->OpenDB(path))
            return false;
        ClearRecordView(*w);
        if (!anybody) {
            DisableRecordControls(*w);
            w->cIndividual->setEnabled(true);
        } else {
            ShowRecord(*w);
            EnableRecordControls(*w);
        }
        return true;
    }

    // The stored value of `column` in the record named `name`, as text, or Null.
    QVariant stored(const QString& name, const QString& column) const
    {
        const QList<QVariant> r = ReadRecord(path, name);
        return r.isEmpty() ? QVariant() : r.value(schema::columnPosition(column));
    }
};

inline FixtureRecord person(const QString& name, const QString& sex = QString())
{
    FixtureRecord r{{QStringLiteral("Name"), name}};
    if (!sex.isEmpty())
        r.insert(QStringLiteral("Sex"), sex);
    return r;
}
