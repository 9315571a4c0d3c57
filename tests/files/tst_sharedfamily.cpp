// A family on a PostgreSQL server at the window: "Open s&hared family..." and its
// connection dialog, the open failures, and Save as of a shared family into a new file.
#include "FilesFixture.h"

#include "db/RecordStore.h"
#include "db/postgres/PgUri.h"
#include "tests/support/PgTestServer.h"

#include <QAccessible>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QTemporaryDir>
#include <QUrl>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Works the shared-family command and Save as at the window against a PostgreSQL test server.
// initTestCase stores the family "lees" there once, and the tests open, copy or fail to reach it.
// A modal dialog holds up the call that opens it, so its answers are handed to whenModal before
// the command is triggered; what the handler sees is copied out and checked after the dialog has
// closed. As "lees" is shared by the tests, those that copy it compare with a reading taken
// beforehand, not with the records first written.
QString n(const char* s) { return QString::fromUtf8(s); }

// Makes a socket folder fit for a URI's query: /tmp/pg becomes %2Ftmp%2Fpg.
QString percent(const QString& s) { return QString::fromUtf8(QUrl::toPercentEncoding(s)); }

// Every record of the family at `location`, value by value, in store order.
QList<FixtureRecord> sharedLees()
{
    // The three name one another as spouse, child, father and mother, and they fill different
    // fields, dates among them, so a comparison of whole records shows a value that was lost or
    // changed its type. Zoe is first and is therefore the one shown after opening.
    return {
        FixtureRecord{{n("Name"), n("Zoe Shared")}, {n("Sex"), n("Female")}, {n("BirthDay"), QDate(1931, 2, 3)}, {n("BornPlace"), n("Oslo")}, {n("Spouse1"), n("Yan Shared")}, {n("MarriageStart1"), QDate(1950, 7, 1)}, {n("Child1"), n("Kit Shared")}},
        FixtureRecord{{n("Name"), n("Yan Shared")}, {n("Sex"), n("Male")}, {n("Spouse1"), n("Zoe Shared")}, {n("MarriageStart1"), QDate(1950, 7, 1)}, {n("Child1"), n("Kit Shared")}, {n("Remark"), n("Fisher")}},
        FixtureRecord{{n("Name"), n("Kit Shared")}, {n("Father"), n("Yan Shared")}, {n("Mother"), n("Zoe Shared")}, {n("DeathDay"), QDate(2001, 12, 24)}},
    };
}

// A TCP port of 127.0.0.1 held for the test. Listening, it takes connections and never
// answers them (no one accepts); not listening, it refuses them.
class HeldPort {
public:
    explicit HeldPort(bool listening) : fd_(::socket(AF_INET, SOCK_STREAM, 0))
    {
        // The port is left at 0, which makes bind take any free one, so the test does not depend
        // on a fixed port being unused.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        // The order matters: bind picks the port, listen follows if wanted, and getsockname then
        // writes the picked port back into the address. A failed socket call is caught here too,
        // as bind refuses the descriptor -1. Bound without listen, the port stays taken, so no
        // other program can start answering on it.
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), size) != 0 || (listening && ::listen(fd_, 8) != 0)
            || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &size) != 0)
            qFatal("no port of 127.0.0.1 could be held for the test");
        // The address holds the port in network byte order. Without the conversion, port 5432 (hex
        // 1538) would read as 14357 (hex 3815) on a little-endian machine.
        port_ = ntohs(a.sin_port);
    }
    ~HeldPort() { ::close(fd_); }
    // A copy would close the same descriptor a second time, perhaps after the number had gone to
    // another file.
    HeldPort(const HeldPort&) = delete;
    HeldPort& operator=(const HeldPort&) = delete;
    int port() const { return port_; }

private:
    int fd_;
    int port_ = 0;
};

// The typed text of the dialog's two boxes and what became of it.
struct DialogSeen {
    // Starts as false, so the test fails if the dialog's handler did not run at all.
    bool stillOpen = false;
    QString connection, family;
    QString focused; // the box holding the focus: "connection", "family" or ""
};

} // namespace

// server_ is null until initTestCase sets it and is not owned here. The two held ports are
// members, not locals, because openFailures_data writes their numbers into rows that run after it
// has returned; they must stay held until then.
class TestSharedFamily : public QObject {
    Q_OBJECT
    PgTestServer* server_ = nullptr;
    QTemporaryDir dir_;
    QuietDialogs quiet_;
    TestProgramDir program_;
    HeldPort silent_{true};
    HeldPort refusing_{false};
    int files_ = 0;

    QString freshName() { return dir_.filePath(n("family%1.mdb").arg(++files_)); }
    // The server as the connection box takes it: everything but the family.
    QString connection() const { return pguri::split(server_->uri(n("x"))).connection; }
    // An address for the role that needs a password. The host part is empty and the socket folder
    // goes into host=. The password is inserted as it is, so it must hold no character that has a
    // meaning in a URI.
    QString guardedConnection(const QString& password) const
    {
        // All three values go into one arg call on purpose: in a chain of calls, an escape such as
        // %2F in a value already inserted would be taken for the place marker %2.
        return n("postgresql://%1:%2@/postgres?host=%3").arg(n(PgTestServer::kPasswordRole), password, percent(server_->socketDir()));
    }

    // A family file open with its second individual shown, as after Open and a find.
    QString openFileFamily(MainWindow& m)
    {
        const QString file = freshName();
        WriteFamilyFile(file, family({n("Ann Lee"), n("Bob Lee")}));
        m.open(file);
        // Bob is not the first record, so a test can tell that the position was kept and not
        // merely that the file was opened again.
        FindIndividual(m.w.rs(), n("Bob Lee"));
        ClearRecordView(m.w);
        ShowRecord(m.w);
        commondialog_test::clear();
        msgbox_test::clear();
        return file;
    }

    // Runs the command and answers its dialog with `connection` and `family`, then OK.
    void openShared(MainWindow& m, const QString& connection, const QString& family)
    {
        // Has to be set up before the trigger, which does not return until the dialog is closed.
        // For the same reason the handler may capture the arguments by reference.
        whenModal<QDialog>([&](QDialog& d) {
            d.findChild<QLineEdit*>(n("connection"))->setText(connection);
            d.findChild<QLineEdit*>(n("family"))->setText(family);
            d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        m.w.mnuOpenShared->trigger();
    }

    // The window is still on `file` at Bob Lee, and an edit there is stored in the file.
    void fileFamilyStillOpenAndUsable(MainWindow& m, const QString& file)
    {
        // A failed check in here returns from this helper and not from the test, so the tests call
        // it as their last step.
        QCOMPARE(m.w.windowTitle(), file);
        QCOMPARE(m.st.familyPath(), file);
        QCOMPARE(m.shownAndCurrent(), n("Bob Lee"));
        QVERIFY(m.recordControlsEnabled());
        // A right title could still stand over a dead connection, so an edit is taken all the way:
        // typed, stored when Tab leaves the box, and read back from the file.
        m.w.tNote->setFocus(Qt::MouseFocusReason);
        QTest::keyClicks(m.w.tNote, n("Baker"));
        QTest::keyClick(m.w.tNote, Qt::Key_Tab);
        QCOMPARE(ReadRecord(file, n("Bob Lee")).value(schema::Remark), QVariant(n("Baker")));
    }

private slots:
    void initTestCase()
    {
        // Qt Test runs this before the first test and before the functions that supply rows, so
        // those can already build addresses from server_. A skip at this point skips all the
        // tests.
        server_ = &TestServerOrSkip();
        WriteFamilyFile(server_->uri(n("lees")), sharedLees());
    }

    void init()
    {
        // Also needed between rows: several tests check that exactly one message was shown and
        // would count those of the row before.
        commondialog_test::clear();
        msgbox_test::clear();
    }

    // Typed from the keyboard alone; the right password in the address opens the family
    // and the caption shows the address without it.
    void opensTheFamilyFromTheKeyboard()
    {
        MainWindow m;
        openFileFamily(m);
        const QString typed = guardedConnection(n(PgTestServer::kPassword));
        QString names;
        // The handler gives up if the dialog does not become the active window, as the Alt
        // shortcuts work only there. The family then stays unopened and the checks after the
        // trigger fail.
        whenModal<QDialog>([&](QDialog& d) {
            auto* c = d.findChild<QLineEdit*>(n("connection"));
            auto* f = d.findChild<QLineEdit*>(n("family"));
            // The accessible names are what a screen reader reads out for the two boxes.
            names = QAccessible::queryAccessibleInterface(c)->text(QAccessible::Name) + n("|")
                    + QAccessible::queryAccessibleInterface(f)->text(QAccessible::Name) + n("|") + d.windowTitle();
            if (!QTest::qWaitForWindowExposed(&d))
                return;
            d.activateWindow();
            if (!QTest::qWaitFor([&] { return QApplication::activeWindow() == &d; }))
                return;
            // The keys go to whatever has the focus after each shortcut, so a shortcut that did
            // not work would put the text into the wrong box.
            QTest::keyClick(&d, Qt::Key_F, Qt::AltModifier);
            QTest::keyClicks(QApplication::focusWidget(), n("lees"));
            QTest::keyClick(&d, Qt::Key_C, Qt::AltModifier);
            QTest::keyClicks(QApplication::focusWidget(), typed);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        });
        m.w.mnuOpenShared->trigger();

        QCOMPARE(names, n("Connection|Family|Open Shared Family"));
        QCOMPARE(prompts(), QStringList{});
        // The typed address already has a query, so the family is joined to it with & and not with
        // ?.
        const QString uri = typed + n("&family=lees");
        // The open family keeps the full address, password included, while the title has the role
        // alone before the @.
        QCOMPARE(m.st.familyPath(), uri);
        QCOMPARE(m.w.windowTitle(), n("postgresql://%1@/postgres?host=%2&family=lees").arg(n(PgTestServer::kPasswordRole), percent(server_->socketDir())));
        QCOMPARE(m.shownAndCurrent(), n("Zoe Shared"));
        QCOMPARE(m.w.tBornPlace->text(), n("Oslo"));
        QVERIFY(m.recordControlsEnabled());
        QVERIFY(m.w.mnuClear->isEnabled());
    }

    void cancelChangesNothing()
    {
        MainWindow m;
        const QString file = openFileFamily(m);
        // Both boxes get values that would open the family, so Escape is the one thing that can
        // keep the file family open.
        whenModal<QDialog>([&](QDialog& d) {
            d.findChild<QLineEdit*>(n("connection"))->setText(connection());
            d.findChild<QLineEdit*>(n("family"))->setText(n("lees"));
            QTest::keyClick(&d, Qt::Key_Escape);
        });
        m.w.mnuOpenShared->trigger();

        QCOMPARE(prompts(), QStringList{});
        fileFamilyStillOpenAndUsable(m, file);
    }

    void openFailures_data()
    {
        QTest::addColumn<QString>("connection");
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("secret"); // what the message must never show
        QTest::addColumn<QString>("told");   // the reason after the server's name; empty: not compared

        const QString noServer = n(" Check that the server is running and that the connection names the right host and port.");
        // The folder no-server is not created, so there is no socket in it. libpq takes a host
        // that begins with a slash as a folder and looks there for .s.PGSQL. followed by the port,
        // 5432 by default.
        QTest::newRow("no server there") << n("postgresql:///postgres?host=%1&user=lineary").arg(percent(dir_.filePath(n("no-server"))))
                                         << n("lees") << QString()
                                         << n("no server answers on the socket \"%1/.s.PGSQL.5432\".").arg(dir_.filePath(n("no-server"))) + noServer;
        QTest::newRow("nothing at the port") << n("postgresql://127.0.0.1:%1/postgres").arg(refusing_.port()) << n("lees") << QString()
                                             << n("no server answers at 127.0.0.1, port %1.").arg(refusing_.port()) + noServer;
        // The system completes the connection but no reply follows, and the address sets no time
        // limit, so the wait has to be ended by one from elsewhere. The user is told the same as
        // for a refused connection.
        QTest::newRow("something at the port that never answers")
            << n("postgresql://127.0.0.1:%1/postgres").arg(silent_.port()) << n("lees") << QString()
            << n("no server answers at 127.0.0.1, port %1.").arg(silent_.port()) + noServer;
        // Names under .invalid are reserved never to exist, so the lookup fails on any network.
        QTest::newRow("an unknown host") << n("postgresql://no-such-host.invalid/postgres") << n("lees") << QString()
                                         << n("the host name \"no-such-host.invalid\" is not known. Check the host name in the connection.");
        // A port that is no number, or an sslmode libpq does not know, is refused before this,
        // in the dialog.
        QTest::newRow("a value libpq checks on connecting")
            << n("postgresql://127.0.0.1/postgres?target_session_attrs=bogus") << n("lees") << QString()
            << n("invalid target_session_attrs value: \"bogus\". Check the connection.");
        // The reason is left out of the comparison here, but the password must not turn up
        // anywhere in the message.
        QTest::newRow("wrong password") << guardedConnection(n("wrong-secret")) << n("lees") << n("wrong-secret") << QString();
        // Here the password is a parameter of the query and not part of user:password@, so it has
        // to be hidden in that place too. The replacement relies on connection() containing
        // user=lineary; otherwise it would change nothing.
        QTest::newRow("wrong password in password=")
            << QString(connection() + n("&password=wrong-secret")).replace(n("user=lineary"), n("user=guarded")) << n("lees")
            << n("wrong-secret") << QString();
        QTest::newRow("no such family") << connection() << n("nobody_kept_here") << QString() << QString();
    }

    // "Can't open database." and one line more, naming the server and its reason, without
    // libpq's layout (its level words, its tabbed second line); the family open before stays
    // open, shown and usable.
    void openFailures()
    {
        QFETCH(QString, connection);
        QFETCH(QString, family);
        QFETCH(QString, secret);
        QFETCH(QString, told);
        MainWindow m;
        const QString file = openFileFamily(m);
        openShared(m, connection, family);

        QCOMPARE(msgbox_test::shown().size(), 1);
        const auto shown = msgbox_test::shown().first();
        QVERIFY2(shown.prompt.startsWith(n("Can't open database.\n")), qPrintable(shown.prompt));
        // Builds the address as the dialog does: ...:5432/postgres gets ?family=lees, while
        // ...?host=x gets &family=lees. It then goes through recordstore::shown, the same form the
        // window title uses.
        const QString server = recordstore::shown(connection + n(connection.contains(QLatin1Char('?')) ? "&family=" : "?family=") + family);
        QVERIFY2(shown.prompt.contains(server), qPrintable(shown.prompt));
        // One arg call for both values, since the server's address may hold %2F, which a second
        // call would mistake for %2.
        if (!told.isEmpty())
            QCOMPARE(shown.prompt, n("Can't open database.\nCannot open the shared family '%1': %2").arg(server, told));
        QVERIFY2(shown.prompt.count(QLatin1Char('\n')) == 1 && !shown.prompt.contains(QLatin1Char('\t'))
                     && !shown.prompt.contains(n("FATAL")),
                 qPrintable(shown.prompt));
        if (!secret.isEmpty())
            QVERIFY2(!shown.prompt.contains(secret), qPrintable(shown.prompt));
        QCOMPARE(shown.title, n("Lineary"));
        QCOMPARE(shown.icon, MsgIcon::None);
        QCOMPARE(shown.buttons, MsgButtons::OK);
        fileFamilyStillOpenAndUsable(m, file);
    }

    void badInputKeepsTheDialogOpen_data()
    {
        QTest::addColumn<QString>("connection");
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("wrongBox");

        const QString notAnAddress =
            n("The connection must be an address that starts with postgresql://, such as postgresql://host/database.");
        // Both boxes are wrong here, and the connection is the one told about first.
        QTest::newRow("nothing typed") << QString() << QString() << notAnAddress << n("connection");
        QTest::newRow("libpq keywords") << n("host=/tmp dbname=postgres") << n("lees") << notAnAddress << n("connection");
        QTest::newRow("another scheme") << n("http://example.org/db") << n("lees") << notAnAddress << n("connection");
        QTest::newRow("family in the connection") << connection() + n("&family=lees") << n("lees")
                                                  << n("Type the family's name in the Family box, not in the connection.")
                                                  << n("connection");
        // A name of nothing but blanks counts as no name.
        QTest::newRow("no family") << connection() << n("   ") << n("Type the name of the family on the server.") << n("family");
        const QString notValid = n("The connection is not a valid address: %1. Mend it, such as postgresql://host/database.");
        QTest::newRow("a parameter libpq does not know")
            << connection() + n("&colour=blue") << n("lees") << notValid.arg(n("invalid URI query parameter: \"colour\"")) << n("connection");
        QTest::newRow("a broken percent escape") << n("postgresql://ho%zzst/postgres") << n("lees")
                                                 << notValid.arg(n("invalid percent-encoded token: \"ho%zzst\"")) << n("connection");
        QTest::newRow("an unclosed IPv6 host")
            << n("postgresql://[::1/postgres") << n("lees")
            << notValid.arg(n("end of string reached when looking for matching \"]\" in IPv6 host address in URI: \"postgresql://[::1/postgres\""))
            << n("connection");
        // libpq itself refuses a port only when it connects.
        const QString badPort = notValid.arg(n("the port \"%1\" is not a number from 1 to 65535"));
        QTest::newRow("a port that is not a number") << n("postgresql://localhost:abc/postgres") << n("lees") << badPort.arg(n("abc"))
                                                     << n("connection");
        // One above 65535, the last valid port; the next row is one below the first.
        QTest::newRow("a port keyword beyond the last port")
            << connection() + n("&port=65536") << n("lees") << badPort.arg(n("65536")) << n("connection");
        QTest::newRow("a port keyword of none") << connection() + n("&port=0") << n("lees") << badPort.arg(n("0")) << n("connection");
        // The ports of a list are checked one by one, and the message names the bad one, 54x2, not
        // the whole list.
        QTest::newRow("one of several hosts' ports") << n("postgresql://localhost:5432,localhost:54x2/postgres") << n("lees")
                                                     << badPort.arg(n("54x2")) << n("connection");
        // The text put in for the marker of notValid brings markers of its own, which the rows
        // fill afterwards: arg(3).arg(2) gives "there are 3 ports for 2 hosts".
        const QString portsForHosts = notValid.arg(n("there are %1 ports for %2 hosts, where one port serves them all or each has its own"));
        QTest::newRow("more ports than hosts") << n("postgresql://a,b/postgres?port=1,2,3") << n("lees") << portsForHosts.arg(3).arg(2)
                                               << n("connection");
        // Without host names the hostaddr values are what is counted: 2 ports for 3 addresses. A
        // single port would have served them all.
        QTest::newRow("fewer ports than hostaddr values, more than one")
            << n("postgresql:///postgres?hostaddr=127.0.0.1,127.0.0.2,127.0.0.3&port=1,2") << n("lees") << portsForHosts.arg(2).arg(3)
            << n("connection");
        QTest::newRow("host names beside hostaddr values")
            << n("postgresql:///postgres?host=a,b&hostaddr=127.0.0.1") << n("lees")
            << notValid.arg(n("there are 2 host names for 1 hostaddr values, where host and hostaddr must name as many hosts")) << n("connection");
        const QString sslMode = notValid.arg(n("the sslmode \"%1\" is none of disable, allow, prefer, require, verify-ca and verify-full"));
        QTest::newRow("an sslmode libpq does not know") << connection() + n("&sslmode=bogus") << n("lees") << sslMode.arg(n("bogus"))
                                                        << n("connection");
        // The modes are compared with their letter case, so REQUIRE is not require.
        QTest::newRow("an sslmode in capitals") << connection() + n("&sslmode=REQUIRE") << n("lees") << sslMode.arg(n("REQUIRE"))
                                                << n("connection");
        const QString timeout = notValid.arg(n("the connect_timeout \"%1\" is not a whole number of seconds"));
        QTest::newRow("a connect_timeout in words") << connection() + n("&connect_timeout=soon") << n("lees") << timeout.arg(n("soon"))
                                                    << n("connection");
        QTest::newRow("a connect_timeout with a fraction") << connection() + n("&connect_timeout=1.5") << n("lees") << timeout.arg(n("1.5"))
                                                           << n("connection");
        // This is 2 to the power 31, one more than a signed 32-bit integer holds.
        QTest::newRow("a connect_timeout beyond what libpq counts")
            << connection() + n("&connect_timeout=2147483648") << n("lees") << timeout.arg(n("2147483648")) << n("connection");
        // A parameter given without a value is refused, unlike one that is left out.
        QTest::newRow("an empty connect_timeout") << connection() + n("&connect_timeout=") << n("lees") << timeout.arg(QString())
                                                  << n("connection");
    }

    // The slip is told, the dialog stays with what was typed and the box to mend has the
    // focus; mended, the same dialog opens the family.
    void badInputKeepsTheDialogOpen()
    {
        QFETCH(QString, connection);
        QFETCH(QString, family);
        QFETCH(QString, message);
        QFETCH(QString, wrongBox);
        MainWindow m;
        openFileFamily(m);
        DialogSeen seen;
        whenModal<QDialog>([&](QDialog& d) {
            auto* c = d.findChild<QLineEdit*>(n("connection"));
            auto* f = d.findChild<QLineEdit*>(n("family"));
            c->setText(connection);
            f->setText(family);
            // The focus is put in the family box first, so in the rows where the connection is
            // wrong, finding it there shows that the dialog moved it.
            f->setFocus();
            QTest::keyClick(f, Qt::Key_Return);
            // Looks for the dialog as the topmost modal window, so a message box still waiting
            // over it would fail the check as well.
            seen.stillOpen = d.isVisible() && QApplication::activeModalWidget() == &d;
            seen.connection = c->text();
            seen.family = f->text();
            seen.focused = d.focusWidget() ? d.focusWidget()->objectName() : QString();
            // A local variable of the same name hides the method, hence this->.
            c->setText(this->connection());
            f->setText(n("lees"));
            d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        m.w.mnuOpenShared->trigger();

        QVERIFY(seen.stillOpen);
        QCOMPARE(seen.connection, connection);
        QCOMPARE(seen.family, family);
        QCOMPARE(seen.focused, wrongBox);
        QCOMPARE(msgbox_test::shown().size(), 1);
        QCOMPARE(msgbox_test::shown().first().prompt, message);
        QCOMPARE(msgbox_test::shown().first().title, n("Open Shared Family"));
        QCOMPARE(msgbox_test::shown().first().buttons, MsgButtons::OK);
        // With the mended values the address equals the one the server gives for the family, so
        // nothing of the bad input has remained in it.
        QCOMPARE(m.st.familyPath(), server_->uri(n("lees")));
        QCOMPARE(m.shownAndCurrent(), n("Zoe Shared"));
    }

    void valuesLibpqTakesStillOpen_data()
    {
        QTest::addColumn<QString>("connection");
        const QString socket = percent(server_->socketDir());
        QTest::newRow("sslmode disable") << connection() + n("&sslmode=disable");
        // A socket carries no SSL, so libpq lets even a demanding mode through there.
        QTest::newRow("sslmode verify-full") << connection() + n("&sslmode=verify-full");
        // Decoded, the value is 5 with a blank on either side; the check must allow for the blanks
        // as libpq does.
        QTest::newRow("a connect_timeout with blanks around it") << connection() + n("&connect_timeout=%205%20");
        QTest::newRow("a connect_timeout with its sign") << connection() + n("&connect_timeout=+7");
        QTest::newRow("a connect_timeout below none: no limit") << connection() + n("&connect_timeout=-1");
        // The one value fills both %1 markers, so both hosts are the same server.
        QTest::newRow("two hosts, one port for both") << n("postgresql:///postgres?host=%1,%1&port=5432&user=lineary").arg(socket);
        // The list "5432," has two entries, the second of them empty, so there are as many ports
        // as hosts and the second host gets the default port.
        QTest::newRow("two hosts, a port each, one the default")
            << n("postgresql:///postgres?host=%1,%1&port=5432,&user=lineary").arg(socket);
    }

    // Whatever libpq would connect with, the dialog lets through, and the family opens.
    void valuesLibpqTakesStillOpen()
    {
        QFETCH(QString, connection);
        MainWindow m;
        openFileFamily(m);
        openShared(m, connection, n("lees"));

        QCOMPARE(prompts(), QStringList{});
        // The address is kept as typed, with its blanks, signs and empty entries, and the family
        // is added at the end.
        QCOMPARE(m.st.familyPath(), connection + n("&family=lees"));
        QCOMPARE(m.shownAndCurrent(), n("Zoe Shared"));
    }

    // Save as writes a family file holding the same records, which is then the open family
    // at the individual shown; the server's family stays as it was.
    void saveAsCopiesIntoANewFile()
    {
        MainWindow m;
        const QString uri = server_->uri(n("lees"));
        openShared(m, connection(), n("lees"));
        // Moves off Zoe, the first record, so that the check after saving shows the position was
        // carried over into the new file.
        FindIndividual(m.w.rs(), n("Yan Shared"));
        ClearRecordView(m.w);
        ShowRecord(m.w);
        const auto before = ReadAllRecords(uri);
        const QString target = freshName();
        commondialog_test::queueFile(target);
        m.w.mnuSave->trigger();

        QCOMPARE(prompts(), QStringList{});
        QCOMPARE(ReadAllRecords(target), before);
        // Unlike a family file, which Save as moves, the source stays here with all its records.
        QCOMPARE(ReadAllRecords(uri), before);
        QCOMPARE(m.st.familyPath(), target);
        QCOMPARE(m.w.windowTitle(), target);
        QCOMPARE(m.shownAndCurrent(), n("Yan Shared"));
        QVERIFY(m.recordControlsEnabled());
        QVERIFY(m.w.mnuClear->isEnabled());
        // What is edited now goes into the new file, not to the server.
        m.w.tBornPlace->setFocus(Qt::MouseFocusReason);
        QTest::keyClicks(m.w.tBornPlace, n("Bergen"));
        QTest::keyClick(m.w.tBornPlace, Qt::Key_Tab);
        // Read from the file itself and not from the window, and the server's records are compared
        // once more after the edit.
        QCOMPARE(ReadRecord(target, n("Yan Shared")).value(schema::BornPlace), QVariant(n("Bergen")));
        QCOMPARE(ReadAllRecords(uri), before);
    }

    void saveAsOverAnExistingFile_data()
    {
        QTest::addColumn<MsgResult>("answer");
        QTest::newRow("Yes: replaced") << MsgResult::Yes;
        QTest::newRow("No: the dialog again, then Cancel") << MsgResult::No;
    }

    // With Yes the file's old family gives way to the three records from the server. With No the
    // dialog returns, its Cancel ends the command, and the file stays the same byte for byte with
    // the shared family still open.
    void saveAsOverAnExistingFile()
    {
        QFETCH(MsgResult, answer);
        MainWindow m;
        const QString uri = server_->uri(n("lees"));
        openShared(m, connection(), n("lees"));
        const auto before = ReadAllRecords(uri);
        const QString target = freshName();
        WriteFamilyFile(target, family({n("Zed Other")}));
        const QByteArray targetBefore = bytesOf(target);
        commondialog_test::queueFile(target);
        msgbox_test::queueAnswer(answer);
        if (answer == MsgResult::No)
            commondialog_test::queueCancel();
        m.w.mnuSave->trigger();

        QCOMPARE(prompts(), QStringList{target + n(" already exists, replace it?")});
        QCOMPARE(msgbox_test::shown().first().defaultButton, 2);
        QCOMPARE(ReadAllRecords(uri), before);
        if (answer == MsgResult::Yes) {
            QCOMPARE(ReadAllRecords(target), before);
            QCOMPARE(m.st.familyPath(), target);
            QCOMPARE(m.w.windowTitle(), target);
        } else {
            QCOMPARE(commondialog_test::shown().size(), 2);
            QCOMPARE(bytesOf(target), targetBefore);
            QCOMPARE(m.st.familyPath(), uri);
            // The title has the address in its shown form, so it is compared with that and not
            // with the raw address.
            QCOMPARE(m.w.windowTitle(), recordstore::shown(uri));
        }
        QCOMPARE(m.shownAndCurrent(), n("Zoe Shared"));
    }

    // A folder that cannot be written: the user is told, no file is left behind, and the
    // shared family stays open and usable.
    void saveAsFailureKeepsTheSharedFamily()
    {
        MainWindow m;
        const QString uri = server_->uri(n("lees"));
        openShared(m, connection(), n("lees"));
        const QString locked = dir_.filePath(n("locked"));
        QDir().mkpath(locked);
        QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        const QString target = locked + n("/family.mdb");
        commondialog_test::queueFile(target);
        {
            // The override lasts for this block alone, so that the folder can be listed and the
            // server's family edited under the usual rights afterwards.
            FileModesApply modes;
            if (!modes.works())
                QSKIP("running as root and the file-mode override could not be dropped");
            m.w.mnuSave->trigger();
        }

        QCOMPARE(msgbox_test::shown().size(), 1);
        const QString text = msgbox_test::shown().first().prompt;
        QVERIFY2(text.startsWith(n("Can't save the family database as %1.\n").arg(target)), qPrintable(text));
        // Hidden entries are listed as well, so a temporary file left by the failed copy would be
        // found.
        QCOMPARE(QDir(locked).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{});
        QCOMPARE(m.st.familyPath(), uri);
        QCOMPARE(m.w.windowTitle(), recordstore::shown(uri));
        QCOMPARE(m.shownAndCurrent(), n("Zoe Shared"));
        QVERIFY(m.w.SaveAsState.isEmpty());
        m.w.tNote->setFocus(Qt::MouseFocusReason);
        // This edit goes into the shared "lees" itself and stays there: from here on Zoe's Remark
        // is Weaver. A test added after this one must not count on the records as first written.
        QTest::keyClicks(m.w.tNote, n("Weaver"));
        QTest::keyClick(m.w.tNote, Qt::Key_Tab);
        QCOMPARE(ReadRecord(uri, n("Zoe Shared")).value(schema::Remark), QVariant(n("Weaver")));
    }
};

// Creates the QApplication that the windows need, then runs the tests in the order they are
// declared.
QTEST_MAIN(TestSharedFamily)
#include "tst_sharedfamily.moc"
