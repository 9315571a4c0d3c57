/*
 * Decoding starts in decodeGedcomBytes, which picks one reading for the whole file and reports it
 * with the text, the declared label and any warnings. The first bytes settle UTF-16 and marked
 * UTF-8. Otherwise the label and a strict UTF-8 check choose among the 8-bit decoders, with code
 * page 1252 as the last resort. UTF-8 with broken lines goes through decodeUtf8Tolerant, which
 * falls back line by line. The table decoders map byte by byte and report no failure; decodeAnsel
 * also has to reorder marks, so it carries state from byte to byte.
 */
#include "gedcom/GedcomText.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <array>
#include <optional>

namespace gedcom {
namespace {

// 0x80..0x9F of code page 1252; 0 where the code page leaves the byte undefined, which
// then reads as the Latin-1 control character of the same number.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC,
    0,
    0x201A,
    0x0192,
    0x201E,
    0x2026,
    0x2020,
    0x2021,
    0x02C6,
    0x2030,
    0x0160,
    0x2039,
    0x0152,
    0,
    0x017D,
    0,
    0,
    0x2018,
    0x2019,
    0x201C,
    0x201D,
    0x2022,
    0x2013,
    0x2014,
    0x02DC,
    0x2122,
    0x0161,
    0x203A,
    0x0153,
    0,
    0x017E,
    0x0178,
};

// 0x80..0xFF of code page 437, the character set of DOS-era programs (GEDCOM's "IBMPC").
// Its low half is read as ASCII: in a text file those bytes are line ends and tabs, not
// the pictures the code page also gives them.
constexpr std::array<char16_t, 128> kCp437High = {
    0x00C7,
    0x00FC,
    0x00E9,
    0x00E2,
    0x00E4,
    0x00E0,
    0x00E5,
    0x00E7,
    0x00EA,
    0x00EB,
    0x00E8,
    0x00EF,
    0x00EE,
    0x00EC,
    0x00C4,
    0x00C5,
    0x00C9,
    0x00E6,
    0x00C6,
    0x00F4,
    0x00F6,
    0x00F2,
    0x00FB,
    0x00F9,
    0x00FF,
    0x00D6,
    0x00DC,
    0x00A2,
    0x00A3,
    0x00A5,
    0x20A7,
    0x0192,
    0x00E1,
    0x00ED,
    0x00F3,
    0x00FA,
    0x00F1,
    0x00D1,
    0x00AA,
    0x00BA,
    0x00BF,
    0x2310,
    0x00AC,
    0x00BD,
    0x00BC,
    0x00A1,
    0x00AB,
    0x00BB,
    0x2591,
    0x2592,
    0x2593,
    0x2502,
    0x2524,
    0x2561,
    0x2562,
    0x2556,
    0x2555,
    0x2563,
    0x2551,
    0x2557,
    0x255D,
    0x255C,
    0x255B,
    0x2510,
    0x2514,
    0x2534,
    0x252C,
    0x251C,
    0x2500,
    0x253C,
    0x255E,
    0x255F,
    0x255A,
    0x2554,
    0x2569,
    0x2566,
    0x2560,
    0x2550,
    0x256C,
    0x2567,
    0x2568,
    0x2564,
    0x2565,
    0x2559,
    0x2558,
    0x2552,
    0x2553,
    0x256B,
    0x256A,
    0x2518,
    0x250C,
    0x2588,
    0x2584,
    0x258C,
    0x2590,
    0x2580,
    0x03B1,
    0x00DF,
    0x0393,
    0x03C0,
    0x03A3,
    0x03C3,
    0x00B5,
    0x03C4,
    0x03A6,
    0x0398,
    0x03A9,
    0x03B4,
    0x221E,
    0x03C6,
    0x03B5,
    0x2229,
    0x2261,
    0x00B1,
    0x2265,
    0x2264,
    0x2320,
    0x2321,
    0x00F7,
    0x2248,
    0x00B0,
    0x2219,
    0x00B7,
    0x221A,
    0x207F,
    0x00B2,
    0x25A0,
    0x00A0,
};

// ANSEL spacing characters 0xA1..0xCF (0 = unassigned).
char16_t anselSpacing(unsigned char b)
{
    // Zero doubles as "no such character", which decodeAnsel turns into U+FFFD, so no entry may
    // map to 0 on purpose. The mapping cannot be reversed: 0xC7 and 0xCF both give 0x00DF.
    switch (b) {
    case 0xA1: return 0x0141;
    case 0xA2: return 0x00D8;
    case 0xA3: return 0x0110;
    case 0xA4: return 0x00DE;
    case 0xA5: return 0x00C6;
    case 0xA6: return 0x0152;
    case 0xA7: return 0x02B9;
    case 0xA8: return 0x00B7;
    case 0xA9: return 0x266D;
    case 0xAA: return 0x00AE;
    case 0xAB: return 0x00B1;
    case 0xAC: return 0x01A0;
    case 0xAD: return 0x01AF;
    case 0xAE: return 0x02BC;
    case 0xB0: return 0x02BB;
    case 0xB1: return 0x0142;
    case 0xB2: return 0x00F8;
    case 0xB3: return 0x0111;
    case 0xB4: return 0x00FE;
    case 0xB5: return 0x00E6;
    case 0xB6: return 0x0153;
    case 0xB7: return 0x02BA;
    case 0xB8: return 0x0131;
    case 0xB9: return 0x00A3;
    case 0xBA: return 0x00F0;
    case 0xBC: return 0x01A1;
    case 0xBD: return 0x01B0;
    case 0xBE: return 0x25A1;
    case 0xBF: return 0x25A0;
    case 0xC0: return 0x00B0;
    case 0xC1: return 0x2113;
    case 0xC2: return 0x2117;
    case 0xC3: return 0x00A9;
    case 0xC4: return 0x266F;
    case 0xC5: return 0x00BF;
    case 0xC6: return 0x00A1;
    case 0xC7: return 0x00DF;
    case 0xC8: return 0x20AC;
    case 0xCD: return 0x0065;
    case 0xCE: return 0x006F;
    case 0xCF: return 0x00DF;
    default: return 0;
    }
}

// ANSEL combining marks 0xE0..0xFE (0 = unassigned).
char16_t anselCombining(unsigned char b)
{
    // The index is the byte minus 0xE0, so the array needs exactly 31 entries and the range check
    // below has to come before the lookup. 0xFC and 0xFD hold 0 and count as no mark; decodeAnsel
    // then tries them as spacing characters and ends at U+FFFD.
    static constexpr std::array<char16_t, 31> marks = {
        0x0309, 0x0300, 0x0301, 0x0302, 0x0303, 0x0304, 0x0306, 0x0307, // E0..E7
        0x0308, 0x030C, 0x030A, 0xFE20, 0xFE21, 0x0315, 0x030B, 0x0310, // E8..EF
        0x0327, 0x0328, 0x0323, 0x0324, 0x0325, 0x0333, 0x0332, 0x0326, // F0..F7
        0x031C, 0x032E, 0xFE22, 0xFE23, 0, 0, 0x0313,                   // F8..FE
    };
    return b >= 0xE0 && b <= 0xFE ? marks[b - 0xE0] : 0;
}

// The text when the bytes are UTF-8 throughout (decoded once: the files are large).
std::optional<QString> strictUtf8(QByteArrayView bytes)
{
    // As QString::fromUtf8 reads them: a byte order mark stays a character.
    QStringDecoder d(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    // Assigning to a QString is what runs the decoder, so hasError means something only after this
    // line. Being stateless, the decoder also counts a sequence cut off at the end of the bytes as
    // an error.
    QString text = d.decode(bytes);
    if (d.hasError())
        return std::nullopt;
    return text;
}

bool isValidUtf8(QByteArrayView bytes)
{
    // decode returns a lazy object. The conversion to QString below does the work and sets the
    // error flag; without it, hasError would be false for every input.
    QStringDecoder d(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    (void)QString(d.decode(bytes));
    return !d.hasError();
}

bool hasHighBytes(QByteArrayView bytes)
{
    // The cast matters: where char is signed, a byte such as 0xE9 is negative and would never
    // compare as 0x80 or more.
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return true;
    return false;
}

// The CHAR value of the header, read from the bytes before their encoding is known:
// every 8-bit encoding GEDCOM uses agrees with ASCII for the header's tags.
QString declaredCharset(const QByteArray& bytes)
{
    // The search stops after 64 KB, so a file without a CHAR line costs no scan of its whole
    // length. Latin-1 gives one character for each byte, so this step cannot fail whatever the
    // real encoding is.
    const QByteArray head = bytes.left(64 * 1024);
    // The match must begin at the start of the text or right after a line end, so "1 CHAR" inside
    // a value is not taken. The first match counts, trimmed and in upper case: "1 CHAR utf-8 "
    // gives "UTF-8". A missing line and an empty value both come out empty.
    static const QRegularExpression re(QStringLiteral("(?:^|[\\r\\n])[ \\t]*1[ \\t]+CHAR[ \\t]+([^\\r\\n]*)"));
    const auto m = re.match(QString::fromLatin1(head));
    return m.hasMatch() ? m.captured(1).trimmed().toUpper() : QString();
}

bool isCp437Label(const QString& cs)
{
    // Compared exactly, so the label must already be trimmed and in upper case, as declaredCharset
    // returns it.
    static const QStringList labels = {QStringLiteral("IBMPC"), QStringLiteral("IBM PC"), QStringLiteral("IBM-PC"),
                                       QStringLiteral("IBM437"), QStringLiteral("CP437"), QStringLiteral("IBM-437")};
    return labels.contains(cs);
}

QString decodeUtf8Tolerant(const QByteArray& bytes, QStringList& warnings)
{
    if (std::optional<QString> whole = strictUtf8(bytes))
        return std::move(*whole);
    // A UTF-8 file with a few lines in the ANSI code page, typical of hand-edited files:
    // each line is read the way that makes sense of it.
    QString out;
    // Neither reading yields more UTF-16 units than it has bytes, so the byte count is enough
    // room.
    out.reserve(bytes.size());
    int badLines = 0;
    qsizetype start = 0;
    // Each pass takes one line together with the whole run of CR and LF after it, so line ends are
    // kept as they are and blank lines go with the line before. Cutting here cannot break a
    // character, since no multi-byte UTF-8 sequence contains these two bytes. A pass takes at
    // least one byte, so the loop ends.
    while (start < bytes.size()) {
        qsizetype end = start;
        while (end < bytes.size() && bytes[end] != '\n' && bytes[end] != '\r')
            ++end;
        while (end < bytes.size() && (bytes[end] == '\n' || bytes[end] == '\r'))
            ++end;
        const QByteArray line = bytes.mid(start, end - start);
        // The choice is made for the line as a whole. "Jos" followed by the single byte 0xE9 is
        // not valid UTF-8, so that line goes through code page 1252 and ends in U+00E9, while its
        // neighbours stay UTF-8.
        if (isValidUtf8(line)) {
            out += QString::fromUtf8(line);
        } else {
            out += decodeWindows1252(line);
            ++badLines;
        }
        start = end;
    }
    // The count is at least 1 here: the text failed the strict check as a whole, so some line
    // fails it too.
    warnings << QStringLiteral("%1 line(s) were not valid UTF-8 and were read as Windows ANSI (code page 1252).").arg(badLines);
    return out;
}

} // namespace

QString decodeCp437(const QByteArray& bytes)
{
    // One byte gives one UTF-16 unit, so the size is exact. The buffer starts uninitialized, and
    // the loop must write every position. As an example, 0x81 is entry 1 of the table and becomes
    // 0x00FC.
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* p = out.data();
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        *p++ = QChar(b >= 0x80 ? kCp437High[b - 0x80] : char16_t(b));
    }
    return out;
}

QString decodeWindows1252(const QByteArray& bytes)
{
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* p = out.data();
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        // Starting from the byte's own number covers ASCII and 0xA0..0xFF, where the code page
        // agrees with Latin-1. 0x80 finds 0x20AC in the table, while 0x81 finds 0 and stays
        // U+0081.
        char16_t u = b;
        if (b >= 0x80 && b <= 0x9F && kCp1252High[b - 0x80] != 0)
            u = kCp1252High[b - 0x80];
        *p++ = QChar(u);
    }
    return out;
}

QString decodeAnsel(const QByteArray& bytes)
{
    QString out;
    out.reserve(bytes.size());
    // The bytes E2 65 show the path: E2 puts U+0301 here, 65 writes "e" and then the mark, and the
    // final normalization joins them into U+00E9. Several marks before one letter keep their
    // order.
    QString pendingMarks; // marks seen before their base letter
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (const char16_t mark = anselCombining(b)) {
            pendingMarks += QChar(mark);
            continue;
        }
        QChar base;
        if (b < 0x80)
            base = QChar(static_cast<char16_t>(b));
        else if (const char16_t s = anselSpacing(b))
            base = QChar(s);
        else
            base = QChar(0xFFFD);
        // This has to happen before the line end is written, or the mark would land behind it, at
        // the start of the next line.
        if (!pendingMarks.isEmpty() && (b == '\n' || b == '\r')) {
            // A mark with nothing to sit on is shown on a blank rather than lost.
            out += QLatin1Char(' ');
            out += pendingMarks;
            pendingMarks.clear();
        }
        out += base;
        if (!pendingMarks.isEmpty()) {
            // ANSEL writes the marks in the order they are stacked; Unicode wants them in
            // the same order after the letter.
            out += pendingMarks;
            pendingMarks.clear();
        }
    }
    if (!pendingMarks.isEmpty())
        out += QLatin1Char(' ') + pendingMarks;
    // Composing comes last, over the whole text, because a letter and its marks are separate
    // characters until then.
    return out.normalized(QString::NormalizationForm_C);
}

DecodedText decodeGedcomBytes(const QByteArray& bytes)
{
    DecodedText r;
    auto utf16 = [&](QStringDecoder::Encoding e, qsizetype skip, const char* name) {
        QStringDecoder d(e);
        r.text = d.decode(QByteArrayView(bytes).sliced(skip));
        r.encoding = QLatin1String(name);
        if (d.hasError())
            r.warnings << QStringLiteral("The file has broken UTF-16 sequences; they read as \uFFFD.");
    };
    // Past the end this gives 0x100, which equals no byte, so the tests below need no length check
    // to reject a short file. The tests for "not 0" do check the size, as 0x100 would pass them.
    const auto u = [&](qsizetype i) { return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0x100u; };

    if (u(0) == 0xEF && u(1) == 0xBB && u(2) == 0xBF) {
        r.text = decodeUtf8Tolerant(bytes.mid(3), r.warnings);
        r.encoding = QStringLiteral("UTF-8");
    } else if (u(0) == 0xFF && u(1) == 0xFE) {
        utf16(QStringDecoder::Utf16LE, 2, "UTF-16LE");
    } else if (u(0) == 0xFE && u(1) == 0xFF) {
        // Without a mark, a zero in one of the first two bytes gives the byte order away. A file
        // beginning with "0" starts 30 00 in little-endian and 00 30 in big-endian.
        utf16(QStringDecoder::Utf16BE, 2, "UTF-16BE");
    } else if (bytes.size() >= 2 && u(0) != 0 && u(1) == 0) {
        utf16(QStringDecoder::Utf16LE, 0, "UTF-16LE");
    } else if (bytes.size() >= 2 && u(0) == 0 && u(1) != 0) {
        utf16(QStringDecoder::Utf16BE, 0, "UTF-16BE");
    }
    // A set encoding means the first bytes have decided. The label is then looked up in the
    // decoded text, since UTF-16 bytes would not match the pattern, and it is reported without
    // changing the reading.
    if (!r.encoding.isEmpty()) {
        static const QRegularExpression re(QStringLiteral("(?:^|[\\r\\n])[ \\t]*1[ \\t]+CHAR[ \\t]+([^\\r\\n]*)"));
        const auto m = re.match(QStringView(r.text).left(64 * 1024));
        r.declared = m.hasMatch() ? m.captured(1).trimmed().toUpper() : QString();
        // Catches a byte order mark that is still in the text, as when a UTF-8 file starts with
        // two of them.
        if (r.text.startsWith(QChar(0xFEFF)))
            r.text.remove(0, 1);
        return r;
    }

    r.declared = declaredCharset(bytes);
    const QString& cs = r.declared;
    const bool high = hasHighBytes(bytes);
    std::optional<QString> valid;
    // The decoded text is kept so that a valid file is not decoded a second time; it is moved out
    // below, after which `valid` must not be read.
    if (high)
        valid = strictUtf8(bytes);
    const bool utf8 = valid.has_value();
    // Without high bytes every 8-bit reading here gives the same text, so the label does not
    // matter and no warning is due. An empty file ends up here as well.
    if (!high) {
        r.text = QString::fromLatin1(bytes);
        // The label ANSEL holds only while the bytes are not UTF-8. E2 65 is broken UTF-8 and is
        // read as ANSEL; C3 A9 is valid and goes to the next branch, with a warning.
        r.encoding = QStringLiteral("ASCII");
    } else if (cs == QLatin1String("ANSEL") && !utf8) {
        r.text = decodeAnsel(bytes);
        r.encoding = QStringLiteral("ANSEL");
    } else if (utf8 || cs == QLatin1String("UTF-8") || cs == QLatin1String("UTF8") || cs == QLatin1String("UNICODE")) {
        // Valid multi-byte UTF-8 is practically never meant as anything else.
        if (utf8 && !cs.isEmpty() && cs != QLatin1String("UTF-8") && cs != QLatin1String("UTF8"))
            r.warnings << QStringLiteral("The file says its characters are %1, but they are UTF-8; they were read as UTF-8.").arg(cs);
        r.text = utf8 ? std::move(*valid) : decodeUtf8Tolerant(bytes, r.warnings);
        r.encoding = QStringLiteral("UTF-8");
    } else if (isCp437Label(cs)) {
        r.text = decodeCp437(bytes);
        r.encoding = QStringLiteral("IBMPC");
    } else {
        static const QStringList ansi = {QStringLiteral("ANSI"), QStringLiteral("ASCII"), QStringLiteral("LATIN1"),
                                         QStringLiteral("ISO-8859-1"), QStringLiteral("ISO8859-1"), QStringLiteral("ISO-8859-15"),
                                         QStringLiteral("WINDOWS-1252"), QStringLiteral("CP1252"), QStringLiteral("WINDOWS")};
        // An unknown or missing label still gets a reading, but with a warning. ASCII is in the
        // list so that it gets its own message instead of this one.
        if (!ansi.contains(cs))
            r.warnings << (cs.isEmpty() ? QStringLiteral("The file does not say how its characters are written; they were read as Windows ANSI (code page 1252).")
                                        : QStringLiteral("The character set %1 is not known here; the file was read as Windows ANSI (code page 1252).").arg(cs));
        else if (cs == QLatin1String("ASCII"))
            r.warnings << QStringLiteral("The file says ASCII but holds other characters; they were read as Windows ANSI (code page 1252).");
        r.text = decodeWindows1252(bytes);
        r.encoding = QStringLiteral("ANSI");
    }
    return r;
}

} // namespace gedcom
