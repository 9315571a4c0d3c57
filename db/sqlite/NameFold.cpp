#include "db/sqlite/NameFold.h"

#include <QString>

QByteArray FoldNameUtf8(QByteArrayView utf8) { return QString::fromUtf8(utf8).toCaseFolded().toUtf8(); }
