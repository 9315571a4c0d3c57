#include "db/sqlite/NameFold.h"

#include <QString>

QByteArray FoldNameUtf8(QByteArrayView utf8)
{
    // Most names are ASCII throughout, and there folding is A-Z to a-z: the name index of a
    // million people spares a decoding and two conversions per name that way.
    QByteArray out(utf8.size(), Qt::Uninitialized);
    char* to = out.data();
    for (const char c : utf8) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return QString::fromUtf8(utf8).toCaseFolded().toUtf8();
        *to++ = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
    }
    return out;
}
