// Database file > Open shared family...: a family kept on a PostgreSQL server, which
// several programs may have open at once.
#include "app/FileCommandSteps.h"
#include "app/frmMain.h"
#include "db/RecordStore.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QUrl>

namespace {

// The connection as libpq takes it and the family's name; the password is never asked
// for here: libpq finds it in ~/.pgpass, PGPASSWORD or a service file.
bool askForSharedFamily(QWidget* parent, QString& uri)
{
    QDialog d(parent);
    d.setWindowTitle(QStringLiteral("Open Shared Family"));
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
    QObject::connect(buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    if (d.exec() != QDialog::Accepted)
        return false;
    QString c = connection->text().trimmed();
    const QString name = family->text().trimmed();
    if (!recordstore::isShared(c) || name.isEmpty())
        return false;
    c += c.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?');
    uri = c + QStringLiteral("family=") + QString::fromUtf8(QUrl::toPercentEncoding(name));
    return true;
}

} // namespace

void frmMain::mnuOpenShared_Click()
{
    if (keepUnsavedNewFamily(*this))
        return;
    QString uri;
    if (!askForSharedFamily(this, uri))
        return;
    state().closeFamily();
    if (!OpenDB(uri)) {
        showNoFamily(*this);
        return;
    }
    showOpenedFamily(*this, uri);
}
