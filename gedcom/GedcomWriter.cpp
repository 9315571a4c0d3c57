/*
 * Builds GEDCOM lines as UTF-8 bytes at the end of one buffer, out_, in the order of the calls.
 * startLine opens a line with level, xref and tag; the calling method adds the value and the line
 * end. Values on one line go through plain, while text turns line breaks into CONT lines by way of
 * physicalLine, which also splits long lines into CONC under 5.5.1. The version decides the byte
 * order mark, which @ signs are doubled and whether lines are split. Nesting is up to the caller,
 * as levels are written as given.
 */
#include "gedcom/GedcomWriter.h"

#include "gedcom/Utf8.h"

#include <QList>

namespace gedcom {
namespace {

// These two bytes are not counted against MaxLineBytes in physicalLine.
constexpr const char* kEol = "\r\n";

// Takes a whole code point, so surrogate pairs must be joined first; a lone surrogate counts as 3.
int utf8Length(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2
                                               : c < 0x10000 ? 3
                                                             : 4; }

} // namespace

GedcomWriter::GedcomWriter(GedcomVersion version) : version_(version)
{
    // Reserving a megabyte up front saves regrowing the buffer while many short lines are
    // appended. The mark for 7.0 must be the first bytes of the output, hence its place in the
    // constructor.
    out_.reserve(1 << 20);
    if (version_ == GedcomVersion::V70)
        out_.append("\xEF\xBB\xBF");
}

void GedcomWriter::startLine(int level, const QString& xref, const QLatin1StringView tag)
{
    startLine(level, xref.toUtf8(), tag);
}

// Leaves the line open: no blank after the tag and no line end. The xref comes without its @
// signs, so "I1" at level 0 with INDI gives "0 @I1@ INDI".
void GedcomWriter::startLine(int level, const QByteArray& xref, const QLatin1StringView tag)
{
    if (level >= 0 && level < 10)
        out_.append(static_cast<char>('0' + level));
    else
        out_.append(QByteArray::number(level));
    out_.append(' ');
    if (!xref.isEmpty()) {
        out_.append('@');
        out_.append(xref);
        out_.append("@ ");
    }
    out_.append(tag.data(), tag.size());
}

void GedcomWriter::record(const QString& xref, const QLatin1StringView tag, const QString& value)
{
    record(xref.toUtf8(), tag, value);
}

// The value is written as given, with no @ doubled and no line break replaced, so it must already
// fit on one line.
void GedcomWriter::record(const QByteArray& xref, const QLatin1StringView tag, const QString& value)
{
    startLine(0, xref, tag);
    if (!value.isEmpty()) {
        out_.append(' ');
        out_.append(value.toUtf8());
    }
    out_.append(kEol);
}

void GedcomWriter::appendUtf8(QStringView s)
{
    // The qualified name is needed, because inside the class the plain name finds this member and
    // hides the free function.
    gedcom::appendUtf8(out_, s);
}

void GedcomWriter::plain(int level, const QLatin1StringView tag, const QString& value)
{
    plain(level, tag, QStringView(value));
}

// For values that belong on one line: line breaks become blanks, and a long value is not split.
// The first loop looks for characters that need work, so that an ordinary value is written without
// a copy.
void GedcomWriter::plain(int level, const QLatin1StringView tag, QStringView value)
{
    startLine(level, QByteArray(), tag);
    if (!value.isEmpty()) {
        out_.append(' ');
        bool plainText = true;
        for (QChar c : value)
            if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char('@')) {
                plainText = false;
                break;
            }
        if (plainText) {
            appendUtf8(value);
        } else {
            QString v = value.toString();
            // CRLF has to go first, so that it becomes one blank; replacing CR and LF singly would
            // leave two.
            v.replace(QLatin1String("\r\n"), QLatin1String(" "));
            v.replace(QLatin1Char('\r'), QLatin1Char(' '));
            v.replace(QLatin1Char('\n'), QLatin1Char(' '));
            // Under 5.5.1 "a@b" becomes "a@@b". Otherwise it stays, and just a leading @ is
            // doubled, "@x" giving "@@x", so that it is not taken for a pointer.
            if (version_ == GedcomVersion::V551)
                v.replace(QLatin1String("@"), QLatin1String("@@"));
            else if (v.startsWith(QLatin1Char('@')))
                v.prepend(QLatin1Char('@'));
            appendUtf8(v);
        }
    }
    out_.append(kEol);
}

// The caller answers for the bytes: valid UTF-8, no line breaks, and @ signs already doubled as
// the version needs.
void GedcomWriter::plainUtf8(int level, const QLatin1StringView tag, QByteArrayView value)
{
    startLine(level, QByteArray(), tag);
    if (!value.isEmpty()) {
        out_.append(' ');
        out_.append(value);
    }
    out_.append(kEol);
}

void GedcomWriter::pointer(int level, const QLatin1StringView tag, const QString& xref)
{
    pointer(level, tag, xref.toUtf8());
}

// The @ signs around the xref stay single; that is what tells a pointer from text beginning with
// an escaped @.
void GedcomWriter::pointer(int level, const QLatin1StringView tag, const QByteArray& xref)
{
    startLine(level, QByteArray(), tag);
    out_.append(" @");
    out_.append(xref);
    out_.append('@');
    out_.append(kEol);
}

void GedcomWriter::text(int level, const QLatin1StringView tag, const QString& value)
{
    // Any of CRLF, CR and LF ends a line of the text.
    qsizetype start = 0;
    bool first = true;
    const qsizetype n = value.size();
    // Runs one step past the end so that the last piece is written too. An empty value thus gives
    // one line with just the tag, and "a\n" gives "a" and an empty CONT.
    for (qsizetype i = 0; i <= n; ++i) {
        if (i < n && value[i] != QLatin1Char('\n') && value[i] != QLatin1Char('\r'))
            continue;
        physicalLine(level, QString(), tag, QStringView(value).mid(start, i - start), first);
        first = false;
        // Steps over the LF of a CRLF, which would otherwise add an empty CONT line.
        if (i < n && value[i] == QLatin1Char('\r') && i + 1 < n && value[i + 1] == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
}

void GedcomWriter::physicalLine(int level, const QString& xref, const QLatin1StringView tag, QStringView value, bool first)
{
    const int lineLevel = first ? level : level + 1;
    const QLatin1StringView lineTag = first ? tag : QLatin1StringView("CONT");

    // Most lines need neither an escape nor a split: written as they are.
    if (!value.contains(QLatin1Char('@'))) {
        qsizetype bytes = 0; // never less than the split below counts (a surrogate pair: 6, not 4)
        for (QChar c : value)
            bytes += c.unicode() < 0x80 ? 1 : c.unicode() < 0x800 ? 2
                                                                  : 3;
        // Level, blank, tag and blank, plus two @ signs and a blank when there is an xref: level 1
        // with NOTE takes 1 + 1 + 4 + 1 = 7 bytes. Should this estimate be too long, the exact
        // count below decides.
        const qsizetype prefix = (lineLevel >= 0 && lineLevel < 10 ? 1 : QByteArray::number(lineLevel).size()) + 1
                                 + lineTag.size() + 1 + (xref.isEmpty() ? 0 : xref.toUtf8().size() + 3);
        if (version_ == GedcomVersion::V70 || bytes + prefix <= MaxLineBytes) {
            startLine(lineLevel, xref, lineTag);
            if (!value.isEmpty()) {
                out_.append(' ');
                appendUtf8(value);
            }
            out_.append(kEol);
            return;
        }
    }

    // The value as units that are never split: one character, or "@@" for an escaped @.
    struct Unit {
        qsizetype from, len; // in `value`
        int bytes;
        bool blank;
    };
    QList<Unit> units;
    units.reserve(value.size());
    const bool escapeAll = version_ == GedcomVersion::V551;
    for (qsizetype i = 0; i < value.size();) {
        qsizetype len = 1;
        char32_t c = value[i].unicode();
        if (value[i].isHighSurrogate() && i + 1 < value.size() && value[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(value[i], value[i + 1]);
            len = 2;
        }
        int bytes = utf8Length(c);
        // A size of 2 also serves as the mark by which writeLine knows to double this @. Position
        // 0 is the start of each physical line, so CONT lines are covered as well.
        if (c == U'@' && (escapeAll || i == 0))
            bytes = 2;
        units.push_back(Unit{i, len, bytes, c == U' '});
        i += len;
    }
    auto writeLine = [&](int lvl, QLatin1StringView t, qsizetype fromUnit, qsizetype toUnit) {
        startLine(lvl, xref, t);
        if (fromUnit < toUnit) {
            out_.append(' ');
            for (qsizetype u = fromUnit; u < toUnit; ++u) {
                const Unit& un = units[u];
                const QStringView piece = value.mid(un.from, un.len);
                if (piece == QLatin1String("@") && un.bytes == 2)
                    out_.append("@@");
                else
                    appendUtf8(piece);
            }
        }
        out_.append(kEol);
    };

    if (version_ == GedcomVersion::V70) {
        writeLine(lineLevel, lineTag, 0, units.size());
        return;
    }
    auto prefixBytes = [&](int lvl, QLatin1StringView t) {
        return static_cast<int>(QByteArray::number(lvl).size()) + 1 + static_cast<int>(t.size()) + 1
               + (xref.isEmpty() ? 0 : static_cast<int>(xref.toUtf8().size()) + 3);
    };
    qsizetype u = 0;
    int lvl = lineLevel;
    QLatin1StringView t = lineTag;
    bool wroteAny = false;
    // The second condition makes sure that a line is written even when there are no units.
    while (u < units.size() || !wroteAny) {
        const int room = MaxLineBytes - prefixBytes(lvl, t);
        qsizetype end = u;
        int used = 0;
        while (end < units.size() && used + units[end].bytes <= room) {
            used += units[end].bytes;
            ++end;
        }
        if (end == u && end < units.size())
            ++end; // cannot happen with sane prefixes; never loop forever
        // A blank next to a split is easily lost when a reader trims lines. With room for 4 bytes,
        // "abc de" would split after the blank; going back finds "b" and "c" side by side, and the
        // lines hold "ab" and "c de". If there is no such place, the split stays where it was.
        if (end < units.size() && (units[end - 1].blank || units[end].blank)) {
            // Move the split back to between two non-blank characters, if there is one.
            for (qsizetype j = end - 1; j > u + 1; --j)
                if (!units[j - 1].blank && !units[j].blank) {
                    end = j;
                    break;
                }
        }
        writeLine(lvl, t, u, end);
        wroteAny = true;
        u = end;
        // CONC belongs one level under the tag it continues. A CONT line is already at that level,
        // so its CONC lines stay beside it.
        lvl = lineLevel + (first ? 1 : 0);
        t = QLatin1StringView("CONC");
    }
}

} // namespace gedcom
