// Database file > Open shared family...: a family kept on a PostgreSQL server, which
// several programs may have open at once.
#include "app/FileCommandSteps.h"
#include "app/frmMain.h"
#include "db/RecordStore.h"
#include "db/postgres/PgUri.h"
#include "platform/MsgBox.h"

#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QUrl>

namespace {

const QString kTitle = QStringLiteral("Open Shared Family");

// The connection as libpq takes it and the family's name; the password is never asked
// for here: libpq finds it in ~/.pgpass, PGPASSWORD or a service file.
bool askForSharedFamily(QWidget* parent, QString& uri)
{
    QDialog d(parent);
    d.setObjectName(QStringLiteral("frmOpenShared"));
    d.setWindowTitle(kTitle);
    auto* connection = new QLineEdit(&d);
    connection->setObjectName(QStringLiteral("connection"));
    connection->setAccessibleName(QStringLiteral("Connection"));
    connection->setPlaceholderText(QStringLiteral("postgresql://host/database"));
    auto* family = new QLineEdit(&d);
    family->setObjectName(QStringLiteral("family"));
    family->setAccessibleName(QStringLiteral("Family"));
    auto* form = new QFormLayout(&d);
    form->addRow(QStringLiteral("&Connection:"), connection);
    form->addRow(QStringLiteral("&Family:"), family);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    form->addRow(buttons);
    // A slip is told at once, with what was typed kept: no round trip to a server for it.
    auto refuse = [&](QLineEdit* box, const QString& why) {
        MsgBox(why, MsgButtons::OK, MsgIcon::Information, kTitle, 1, &d);
        box->setFocus(Qt::OtherFocusReason);
        box->selectAll();
    };
    QObject::connect(buttons, &QDialogButtonBox::accepted, &d, [&] {
        const QString c = connection->text().trimmed();
        if (!pguri::isUri(c))
            refuse(connection, QStringLiteral("The connection must be an address that starts with postgresql://, such as "
                                              "postgresql://host/database."));
        else if (!pguri::split(c).family.isEmpty())
            refuse(connection, QStringLiteral("Type the family's name in the Family box, not in the connection."));
        else if (const QString why = pguri::unreadable(c); !why.isEmpty())
            refuse(connection, QStringLiteral("The connection is not a valid address: %1. Mend it, such as postgresql://host/database.").arg(why));
        else if (family->text().trimmed().isEmpty())
            refuse(family, QStringLiteral("Type the name of the family on the server."));
        else
            d.accept();
    });
    QObject::connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    if (d.exec() != QDialog::Accepted)
        return false;
    QString c = connection->text().trimmed();
    c += c.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?');
    uri = c + QStringLiteral("family=") + QString::fromUtf8(QUrl::toPercentEncoding(family->text().trimmed()));
    return true;
}

} // namespace

void frmMain::mnuOpenShared_Click()
{
    if (keepUnsavedNewFamily(*this))
        return;
    QString uri;
    std::unique_ptr<Database> db;
    std::unique_ptr<Recordset> rs;
    // The family open now is closed only once the shared one has opened: a server that
    // cannot be reached or a mistyped family leaves the user where they were. (The guard
    // above may have moved the unsaved new family to its file, leaving nothing open.)
    if (!askForSharedFamily(this, uri) || !openFamily(*this, uri, db, rs)) {
        if (!state().familyOpen())
            showNoFamily(*this);
        return;
    }
    state().closeFamily();
    state().dbFamily = std::move(db);
    state().rsIndividual = std::move(rs);
    mnuClear->setEnabled(true);
    showOpenedFamily(*this, uri);
}
