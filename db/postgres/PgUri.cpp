#include "db/postgres/PgUri.h"

#include <QStringList>
#include <QUrl>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <functional>
#include <libpq-fe.h>

namespace pguri {
namespace {

bool isParameter(const QString& item, QLatin1StringView key)
{
    return item.startsWith(key, Qt::CaseInsensitive) && item.size() > key.size() && item[key.size()] == QLatin1Char('=');
}

// The query's items other than those `drop` says, back in their order.
QString withoutParameters(const QString& uri, const std::function<bool(const QString&)>& drop, QString* family)
{
    const qsizetype q = uri.indexOf(QLatin1Char('?'));
    if (q < 0)
        return uri;
    QStringList kept;
    for (const QString& item : uri.mid(q + 1).split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        if (isParameter(item, QLatin1StringView("family"))) {
            if (family)
                *family = QUrl::fromPercentEncoding(item.mid(7).toUtf8());
            continue;
        }
        if (!drop(item))
            kept << item;
    }
    const QString base = uri.left(q);
    return kept.isEmpty() ? base : base + QLatin1Char('?') + kept.join(QLatin1Char('&'));
}

} // namespace

bool isUri(const QString& location)
{
    return location.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive)
           || location.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

Parts split(const QString& uri)
{
    Parts p;
    p.connection = withoutParameters(
        uri, [](const QString&) { return false; }, &p.family);
    return p;
}

namespace {

const char* valueOf(const PQconninfoOption* options, const char* keyword)
{
    for (const PQconninfoOption* o = options; o->keyword; ++o)
        if (qstrcmp(o->keyword, keyword) == 0)
            return o->val;
    return nullptr;
}

// libpq reads these values only as it connects, when a slip in one would cost what was
// typed. What they may be is libpq's own rule, followed here to the letter: a value it
// takes must still connect.

// One port serves every host, or each host has its own; an empty one is the default.
QString unusablePort(const char* ports)
{
    if (!ports)
        return {};
    for (const QString& port : QString::fromUtf8(ports).split(QLatin1Char(','))) {
        bool isNumber = false;
        const int value = port.trimmed().toInt(&isNumber);
        if (!port.isEmpty() && (!isNumber || value < 1 || value > 65535))
            return QStringLiteral("the port \"%1\" is not a number from 1 to 65535").arg(port);
    }
    return {};
}

QString unusableSslMode(const char* mode)
{
    static const char* const modes[] = {"disable", "allow", "prefer", "require", "verify-ca", "verify-full"};
    if (!mode || std::any_of(std::begin(modes), std::end(modes), [&](const char* m) { return qstrcmp(mode, m) == 0; }))
        return {};
    return QStringLiteral("the sslmode \"%1\" is none of disable, allow, prefer, require, verify-ca and verify-full")
        .arg(QString::fromUtf8(mode));
}

// A whole number as strtol reads it, blanks around it allowed (a sign too, and none is too
// many seconds for an int); empty is no number.
QString unusableConnectTimeout(const char* timeout)
{
    if (!timeout)
        return {};
    char* end = nullptr;
    errno = 0;
    const long seconds = std::strtol(timeout, &end, 10);
    bool taken = end != timeout && errno == 0 && seconds >= INT_MIN && seconds <= INT_MAX;
    while (taken && *end && std::isspace(static_cast<unsigned char>(*end)))
        ++end;
    if (taken && !*end)
        return {};
    return QStringLiteral("the connect_timeout \"%1\" is not a whole number of seconds").arg(QString::fromUtf8(timeout));
}

qsizetype listed(const char* list) { return list && *list ? QByteArray(list).count(',') + 1 : 0; }

// libpq makes one try per hostaddr (else per host name); host names beside hostaddr values
// must match them one for one, and ports are one for all or one for each. Judged only
// where the address names its hosts: without them the environment or a service file may.
QString unmatchedHosts(const PQconninfoOption* options)
{
    const qsizetype names = listed(valueOf(options, "host")), addresses = listed(valueOf(options, "hostaddr"));
    const qsizetype hosts = addresses ? addresses : names, ports = listed(valueOf(options, "port"));
    if (names && addresses && names != addresses)
        return QStringLiteral("there are %1 host names for %2 hostaddr values, where host and hostaddr must name as many hosts")
            .arg(names)
            .arg(addresses);
    if (hosts && ports > 1 && ports != hosts)
        return QStringLiteral("there are %1 ports for %2 hosts, where one port serves them all or each has its own").arg(ports).arg(hosts);
    return {};
}

QString unusableValue(const PQconninfoOption* options)
{
    for (const QString& why : {unusablePort(valueOf(options, "port")), unmatchedHosts(options),
                               unusableSslMode(valueOf(options, "sslmode")), unusableConnectTimeout(valueOf(options, "connect_timeout"))})
        if (!why.isEmpty())
            return why;
    return {};
}

} // namespace

QString unreadable(const QString& connection)
{
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(connection.toUtf8().constData(), &error);
    const QString value = options ? unusableValue(options) : QString();
    PQconninfoFree(options);
    if (!value.isEmpty())
        return value;
    if (!options && !error)
        return QStringLiteral("out of memory");
    QString why = QString::fromUtf8(error).trimmed();
    PQfreemem(error);
    if (why.endsWith(QLatin1Char('.')))
        why.chop(1); // it goes into a sentence of ours
    return why;
}

QString shown(const QString& uri)
{
    QString out = withoutParameters(
        uri, [](const QString& item) { return isParameter(item, QLatin1StringView("password")); }, nullptr);
    const qsizetype q = uri.indexOf(QLatin1Char('?'));
    if (q >= 0) // the family stays part of what is shown
        for (const QString& item : uri.mid(q + 1).split(QLatin1Char('&'), Qt::SkipEmptyParts))
            if (isParameter(item, QLatin1StringView("family")))
                out += (out.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?')) + item;
    // The authority runs from "//" to the first "/", "?" or end; a password sits between
    // the first ':' and the last '@' of its user part.
    const qsizetype start = out.indexOf(QLatin1String("//")) + 2;
    qsizetype end = out.size();
    for (QChar stop : {QLatin1Char('/'), QLatin1Char('?')}) {
        const qsizetype at = out.indexOf(stop, start);
        if (at >= 0 && at < end)
            end = at;
    }
    const qsizetype at = out.lastIndexOf(QLatin1Char('@'), end - 1);
    if (at >= start) {
        const qsizetype colon = out.indexOf(QLatin1Char(':'), start);
        if (colon >= 0 && colon < at)
            out.remove(colon, at - colon);
    }
    return out;
}

} // namespace pguri
