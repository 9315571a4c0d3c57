#pragma once
// What a user reads when libpq could not connect. libpq tells each try in a line of its own
// ("connection to server at ... failed: ...") and adds, after a tab on the next line, a
// question for whoever set the server up; the user gets one sentence per server tried,
// with the host and port or the socket, and what to do about it.
#include <QString>

namespace pgconnect {

// A server's line without the level libpq puts before it ("FATAL:  ...").
QString withoutLevel(QString line);

// `libpqText` is PQerrorMessage after a failed connect.
QString told(const QString& libpqText);

} // namespace pgconnect
