#pragma once
// A main window on a fixture family for the relation command tests, with a one-line view
// of a stored record that shows every relation the commands write.
#include "mainview/Module1.h"
#include "app/frmMain.h"
#include "db/Database.h"
#include "db/NameLookups.h"
#include "db/Schema.h"
#include "db/sqlite/SqliteStore.h"
#include "platform/MsgBox.h"
#include "tests/robust/FaultVfs.h"
#include "tests/support/PgTestServer.h"
#include "tests/support/TestSupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <sqlite3.h>

inline QString n(const char* s) { return QString::fromUtf8(s); }

inline QStringList linesOf(const QListWidget* l)
{
    QStringList out;
    for (int i = 0; i < l->count(); ++i)
        out << l->item(i)->text();
    return out;
}

// A person of the fixture family: name, sex and further columns by name.
inline FixtureRecord person(const char* name, const char* sex, std::initializer_list<std::pair<const char*, const char*>> more = {})
{
    FixtureRecord r{{QStringLiteral("Name"), n(name)}};
    if (*sex)
        r.insert(QStringLiteral("Sex"), n(sex));
    for (const auto& [col, value] : more)
        r.insert(n(col), n(value));
    return r;
}

class KinshipRig {
    QTemporaryDir dir_;
    QuietDialogs quiet_;
    std::shared_ptr<bool> live_ = std::make_shared<bool>(true);

public:
    KinshipRig(const QList<FixtureRecord>& records, const QString& shown)
    {
        path = TestFamilyLocation(dir_, QStringLiteral("family.mdb"));
        WriteFamilyFile(path, records);
        w = std::make_unique<frmMain>(st);
        w->show();
        w->activateWindow();
        if (!QTest::qWaitForWindowActive(w.get()))
            qWarning("main window did not become active");
        // Through the failing file layer, so that a test can make the disk refuse a record.
        Database::setVfsName(faultvfs::name());
        if (!w->OpenDB(path))
            qWarning("fixture family did not open");
        Database::setVfsName({});
        EnableRecordControls(*w);
        FindIndividual(w->rs(), shown);
        ClearRecordView(*w);
        ShowRecord(*w);
        msgbox_test::clear();
    }
    ~KinshipRig()
    {
        *live_ = false;
        if (st.dbFamily && st.dbFamily->isOpen() && !TestsOnPostgres())
            faultvfs::refuseChange(sqliteHandle(*st.dbFamily), nullptr);
        faultvfs::reset();
    }

    // Drives the next modal dialog of type T; a body left over from an earlier rig never runs.
    template <typename T>
    void on(std::function<void(T&)> body)
    {
        auto live = live_;
        whenModal<T>([live, body](T& d) {
            if (*live)
                body(d);
        });
    }

    // Bodies still waiting for a dialog that did not come never run.
    void dropPendingDialogs()
    {
        *live_ = false;
        live_ = std::make_shared<bool>(true);
    }

    // The stored record in one line: sex, parents, spouses with their periods, children and
    // brothers and sisters; "~" is Null, a gap in a group shows as "!gap".
    QString brief(const QString& name) const
    {
        const QList<QVariant> r = ReadRecord(path, name);
        if (r.isEmpty())
            return QStringLiteral("<none>");
        auto t = [](const QVariant& v) { return v.isNull() ? QStringLiteral("~") : v.toString(); };
        auto group = [&](int first, int size, bool withDates) {
            QStringList names;
            bool ended = false;
            for (int k = 0; k < size; ++k) {
                const QVariant v = r[first + k];
                if (v.isNull()) {
                    ended = true;
                    continue;
                }
                QString s = ended ? QStringLiteral("!gap ") + v.toString() : v.toString();
                if (withDates)
                    s += QLatin1Char('[') + t(r[schema::marriageStartColumn(k + 1)]) + QLatin1Char(' ')
                         + t(r[schema::marriageEndColumn(k + 1)]) + QLatin1Char(']');
                names << s;
            }
            return names.join(QLatin1Char('|'));
        };
        return QStringLiteral("Sex=%1; Father=%2; Mother=%3; Spouses=%4; Children=%5; Siblings=%6")
            .arg(t(r[schema::Sex]), t(r[schema::Father]), t(r[schema::Mother]),
                 group(schema::spouseColumn(1), schema::MaxSpouses, true),
                 group(schema::childColumn(1), schema::MaxChildren, false),
                 group(schema::siblingColumn(1), schema::MaxSiblings, false));
    }

    // The record current in the main window's recordset.
    QString currentName() const { return w->rs().field(schema::Name).toString(); }

    // Makes the disk refuse the new record of `name`, once, when it is stored.
    void refuseRecord(const QString& name)
    {
        if (TestsOnPostgres()) {
            RefuseNewRecordOnce(path, name);
            return;
        }
        faultvfs::refuseChange(sqliteHandle(*st.dbFamily), [name](int op, const faultvfs::ColumnValue&, const faultvfs::ColumnValue& after) {
            return op == SQLITE_INSERT && after(schema::Name).toString() == name;
        });
    }

    QString path;
    AppState st;
    std::unique_ptr<frmMain> w;
};

// The control Tab goes to from `w`: the next enabled one in the focus chain that takes
// the focus by Tab.
inline QWidget* nextTabStop(QWidget* w)
{
    for (QWidget* next = w->nextInFocusChain(); next && next != w; next = next->nextInFocusChain())
        if ((next->focusPolicy() & Qt::TabFocus) && next->isEnabled() && !next->focusProxy())
            return next;
    return nullptr;
}

inline const msgbox_test::Shown* lastMessage()
{
    return msgbox_test::shown().isEmpty() ? nullptr : &msgbox_test::shown().last();
}
