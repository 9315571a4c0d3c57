#include "gedcom/Utf8.h"

namespace gedcom {
namespace {

template <bool KeepLoneSurrogates>
void append(QByteArray& out, QStringView s)
{
    // Straight into the output, without a QByteArray per value.
    const qsizetype old = out.size();
    out.resize(old + s.size() * 3);
    auto* p = reinterpret_cast<unsigned char*>(out.data() + old);
    const char16_t* u = s.utf16();
    const char16_t* const end = u + s.size();
    while (u < end) {
        const char16_t c = *u++;
        if (c < 0x80) {
            *p++ = static_cast<unsigned char>(c);
        } else if (c < 0x800) {
            *p++ = static_cast<unsigned char>(0xC0 | (c >> 6));
            *p++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
        } else if (QChar::isHighSurrogate(c) && u < end && QChar::isLowSurrogate(*u)) {
            const char32_t cp = QChar::surrogateToUcs4(c, *u++);
            *p++ = static_cast<unsigned char>(0xF0 | (cp >> 18));
            *p++ = static_cast<unsigned char>(0x80 | ((cp >> 12) & 0x3F));
            *p++ = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
            *p++ = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        } else if (!KeepLoneSurrogates && QChar::isSurrogate(c)) {
            *p++ = '?'; // as QString::toUtf8 makes it
        } else {
            *p++ = static_cast<unsigned char>(0xE0 | (c >> 12));
            *p++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
            *p++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
        }
    }
    out.truncate(reinterpret_cast<char*>(p) - out.constData());
}

} // namespace

void appendUtf8(QByteArray& out, QStringView s) { append<false>(out, s); }

void appendUtf8Lossless(QByteArray& out, QStringView s) { append<true>(out, s); }

void setFromUtf8(QString& out, QByteArrayView bytes)
{
    // Never more UTF-16 units than bytes. resize keeps the buffer unless it is shared (a value
    // kept from an earlier record) or too small.
    const qsizetype n = bytes.size();
    if (n == 0) {
        if (out.isNull())
            out = QString(QLatin1StringView(""));
        else
            out.resize(0);
        return;
    }
    out.resize(n);
    char16_t* o = reinterpret_cast<char16_t*>(out.data());
    char16_t* const first = o;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = p + n;
    while (p < end) {
        const unsigned char b = *p;
        if (b < 0x80) {
            *o++ = b;
            ++p;
            continue;
        }
        // The bytes were checked (or made) as whole sequences; a cut one would still not be
        // read past its end.
        const int len = b >= 0xF0 ? 4 : (b >= 0xE0 ? 3 : 2);
        if (end - p < len) {
            *o++ = 0xFFFD;
            break;
        }
        if (len == 2) {
            *o++ = static_cast<char16_t>(((b & 0x1F) << 6) | (p[1] & 0x3F));
        } else if (len == 3) {
            *o++ = static_cast<char16_t>(((b & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F));
        } else {
            const char32_t cp = (char32_t(b & 0x07) << 18) | (char32_t(p[1] & 0x3F) << 12) | (char32_t(p[2] & 0x3F) << 6) | (p[3] & 0x3F);
            *o++ = QChar::highSurrogate(cp);
            *o++ = QChar::lowSurrogate(cp);
        }
        p += len;
    }
    out.truncate(o - first);
}

} // namespace gedcom
