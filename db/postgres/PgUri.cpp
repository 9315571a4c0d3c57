#include "db/postgres/PgUri.h"

#include <QStringList>
#include <QUrl>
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

// libpq reads the port only as it connects, when a slip in it would cost what was typed.
// One port serves every host, or each host has its own; an empty one is the default.
QString unusablePort(const PQconninfoOption* options)
{
    for (const PQconninfoOption* o = options; o->keyword; ++o) {
        if (qstrcmp(o->keyword, "port") != 0 || !o->val)
            continue;
        for (const QString& port : QString::fromUtf8(o->val).split(QLatin1Char(','))) {
            bool isNumber = false;
            const int value = port.trimmed().toInt(&isNumber);
            if (!port.isEmpty() && (!isNumber || value < 1 || value > 65535))
                return QStringLiteral("the port \"%1\" is not a number from 1 to 65535").arg(port);
        }
    }
    return {};
}

} // namespace

QString unreadable(const QString& connection)
{
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(connection.toUtf8().constData(), &error);
    const QString port = options ? unusablePort(options) : QString();
    PQconninfoFree(options);
    if (!port.isEmpty())
        return port;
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
