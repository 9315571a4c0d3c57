/*
 * Builds the placeholder name from a reference and reads the reference back out of it. Both ways
 * rely on kUnnamed and one blank after it, so they must change together.
 */
#include "gedcom/PlaceholderName.h"

namespace gedcom {
namespace {
constexpr QLatin1StringView kUnnamed("Unnamed");
}

QString placeholderName(const QString& xref)
{
    // A reference may hold blanks ("@I1 @"); a name never begins or ends with one.
    const QString ref = xref.trimmed();
    return ref.isEmpty() ? QString(kUnnamed) : kUnnamed + QLatin1Char(' ') + ref;
}

QByteArray placeholderRef(const QString& name)
{
    const qsizetype start = kUnnamed.size() + 1;
    // The reference starts at 8, so lengths 9 to 28 pass; testing the length first keeps
    // name[start - 1] in range.
    if (name.size() <= start || name.size() > start + 20 || !name.startsWith(kUnnamed) || name[start - 1] != QLatin1Char(' '))
        return {};
    const QStringView ref = QStringView(name).mid(start);
    for (QChar c : ref)
        if (!(c >= QLatin1Char('A') && c <= QLatin1Char('Z')) && !(c >= QLatin1Char('0') && c <= QLatin1Char('9')) && c != QLatin1Char('_'))
            return {};
    // GEDCOM 7.0 reserves @VOID@ for a pointer to nothing.
    if (ref == QLatin1String("VOID"))
        return {};
    return ref.toLatin1();
}

} // namespace gedcom
