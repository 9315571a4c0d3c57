#pragma once
// A shared family's address: any libpq connection URI (postgresql:// or postgres://) with
// one more query parameter of ours, family=NAME, naming the family's schema on that server.
// Passwords come only from libpq's own means; one written into the URI is passed to libpq
// as given and left out of every text we show.
#include <QString>

namespace pguri {

// Whether `location` names a shared family on a server rather than a family file.
bool isUri(const QString& location);

struct Parts {
    QString connection; // the URI without family=, as libpq takes it
    QString family;     // empty when the URI names none
};
Parts split(const QString& uri);

// Why libpq cannot read `connection` as an address (its own words, or ours for a value it
// would refuse only on connecting: a port, the ports for the hosts, sslmode,
// connect_timeout), or empty when it can. Judged without a server.
QString unreadable(const QString& connection);

// The URI as it may be shown: user:password@ loses the password, password=... is dropped.
QString shown(const QString& uri);

} // namespace pguri
