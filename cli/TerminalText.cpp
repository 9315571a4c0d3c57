/*
 * Turns stored text into printable text in two ways, as plain text with escapes and as a quoted
 * JSON string, both resting on the same test for control characters.
 */
#include "cli/TerminalText.h"

namespace cli {
namespace {

bool isControl(char16_t u) { return u < 0x20 || (u >= 0x7F && u <= 0x9F); }

} // namespace

QString escapeControls(const QString& text, bool keepLineBreaks)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Ordinary characters are copied, backslashes too, so a stored backslash followed by t
        // looks the same as an escaped tab.
        if (!isControl(u) || (u == '\n' && keepLineBreaks)) {
            out += c;
            continue;
        }
        switch (u) {
        case '\t': out += QStringLiteral("\\t"); break;
        case '\r': out += QStringLiteral("\\r"); break;
        case '\n': out += QStringLiteral("\\n"); break;
        default:
            out += u < 0x80 ? QStringLiteral("\\x%1").arg(int(u), 2, 16, QLatin1Char('0'))
                            : QStringLiteral("\\u%1").arg(int(u), 4, 16, QLatin1Char('0'));
        }
    }
    return out;
}

QString jsonString(const QString& text)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '"': out += QStringLiteral("\\\""); break;
        case '\\': out += QStringLiteral("\\\\"); break;
        case '\n': out += QStringLiteral("\\n"); break;
        case '\r': out += QStringLiteral("\\r"); break;
        case '\t': out += QStringLiteral("\\t"); break;
        case '\b': out += QStringLiteral("\\b"); break;
        case '\f': out += QStringLiteral("\\f"); break;
        default:
            if (isControl(c.unicode()))
                out += QStringLiteral("\\u%1").arg(int(c.unicode()), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    return out + QLatin1Char('"');
}

} // namespace cli
