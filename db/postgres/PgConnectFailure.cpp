/*
 * Rewrites libpq's text about a failed connect as one message for the user. Each line is matched
 * against three known forms and becomes a sentence; repeated sentences are dropped, and the
 * weightiest advice met so far is kept. At the end the sentences are joined and that one piece of
 * advice follows.
 */
#include "db/postgres/PgConnectFailure.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>

namespace pgconnect {
namespace {

// The reasons that mean nothing took the connection: no server there, or none answering.
bool noServerThere(const QString& reason)
{
    for (const char* r : {"Connection refused", "No such file or directory", "timeout expired", "Connection timed out",
                          "No route to host", "Network is unreachable"})
        if (reason.startsWith(QLatin1String(r), Qt::CaseInsensitive))
            return true;
    return false;
}

// In rising weight: of several, the weightiest is told.
enum class Advice {
    None,
    Connection,
    HostName,
    Server
};

} // namespace

QString withoutLevel(QString reason)
{
    // The level must stand at the very start: "FATAL:  too many clients" loses six characters, and
    // the trim below takes the spaces left over.
    for (QLatin1StringView level : {QLatin1StringView("FATAL:"), QLatin1StringView("ERROR:")})
        if (reason.startsWith(level))
            reason = reason.mid(level.size());
    return reason.trimmed();
}

QString told(const QString& libpqText)
{
    // The optional group passes over the address in parentheses without capturing it, so two
    // addresses of one host give the same sentence and the second is dropped.
    static const QRegularExpression atHost(QStringLiteral("^connection to server at \"(.*)\"(?: \\(.*\\))?, port (\\d+) failed: (.*)$"));
    static const QRegularExpression onSocket(QStringLiteral("^connection to server on socket \"(.*)\" failed: (.*)$"));
    static const QRegularExpression unknownHost(QStringLiteral("^could not translate host name \"(.*)\" to address: .*$"));
    QStringList said;
    Advice advice = Advice::None;
    auto tell = [&](const QString& sentence, Advice a) {
        if (!said.contains(sentence)) // a host tried at two of its addresses fails twice alike
            said << sentence;
        // Compares by the order of the enumerators, so that order decides: an unknown host
        // followed by a refused connection ends as Server, and only that advice is shown.
        advice = std::max(advice, a);
    };
    for (const QString& line : libpqText.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (line.startsWith(QLatin1Char('\t')) || line.trimmed().isEmpty())
            continue; // libpq's question to the server's keeper
        QString where, reason;
        if (const auto m = atHost.match(line); m.hasMatch()) {
            where = QStringLiteral("at %1, port %2").arg(m.captured(1), m.captured(2));
            reason = withoutLevel(m.captured(3));
        } else if (const auto s = onSocket.match(line); s.hasMatch()) {
            where = QStringLiteral("on the socket \"%1\"").arg(s.captured(1));
            reason = withoutLevel(s.captured(2));
        } else if (const auto h = unknownHost.match(line); h.hasMatch()) {
            // This sentence is complete without a place or reason, so the loop goes on to the next
            // line.
            tell(QStringLiteral("the host name \"%1\" is not known").arg(h.captured(1)), Advice::HostName);
            continue;
        } else {
            // A line of no known form is passed on in libpq's own words, less its level.
            tell(withoutLevel(line.trimmed()), Advice::Connection);
            continue;
        }
        // A refusal becomes "no server answers at db, port 5432". Any other reason is quoted with
        // Advice::None, which leaves advice from other lines standing.
        if (noServerThere(reason))
            tell(QStringLiteral("no server answers %1").arg(where), Advice::Server);
        else
            tell(QStringLiteral("the server %1 answered: %2").arg(where, reason), Advice::None);
    }
    // Reached when the text is empty or holds only blank and tabbed lines.
    if (said.isEmpty())
        return QStringLiteral("the server could not be reached. Check the connection and that the server is running.");
    QString out = said.join(QStringLiteral("; "));
    // A server's message may already end in a full stop; the advice needs exactly one before it.
    if (!out.endsWith(QLatin1Char('.')))
        out += QLatin1Char('.');
    switch (advice) {
    case Advice::Server:
        return out + QStringLiteral(" Check that the server is running and that the connection names the right host and port.");
    case Advice::HostName:
        return out + QStringLiteral(" Check the host name in the connection.");
    case Advice::Connection:
        return out + QStringLiteral(" Check the connection.");
    case Advice::None:
        break;
    }
    return out;
}

} // namespace pgconnect
