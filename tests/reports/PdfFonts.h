#pragma once
// The fonts a PDF of our own writer embeds, read back from the file: each font program and
// the glyphs the pages draw with it (the glyphs its width table lists), and what pdffonts
// and pdftoppm make of them.
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <QtEndian>

namespace pdffonts {

struct EmbeddedFont {
    QByteArray program; // the font file as embedded, uncompressed
    QList<quint32> drawn;
};

// The dictionary and stream of object `id` ("id 0 obj" to "endobj").
inline QByteArray objectOf(const QByteArray& pdf, int id)
{
    const QByteArray start = '\n' + QByteArray::number(id) + " 0 obj\n";
    const qsizetype at = pdf.indexOf(start);
    if (at < 0)
        return {};
    const qsizetype end = pdf.indexOf("\nendobj", at + start.size());
    return pdf.mid(at + start.size(), end < 0 ? -1 : end - at - start.size());
}

inline int referenceAfter(const QByteArray& object, const QString& key)
{
    const auto m = QRegularExpression(key + QStringLiteral(" (\\d+) 0 R")).match(QString::fromLatin1(object));
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// The stream of a Flate-compressed font file object, uncompressed.
inline QByteArray fontProgramOf(const QByteArray& object)
{
    const QString dict = QString::fromLatin1(object.left(object.indexOf("stream\n")));
    const auto length = QRegularExpression(QStringLiteral("/Length (\\d+)")).match(dict);
    const auto whole = QRegularExpression(QStringLiteral("/Length1 (\\d+)")).match(dict);
    if (!length.hasMatch() || !whole.hasMatch())
        return {};
    QByteArray zlib(4, '\0');
    qToBigEndian(whole.captured(1).toUInt(), zlib.data());
    zlib += object.mid(object.indexOf("stream\n") + 7, length.captured(1).toInt());
    return qUncompress(zlib);
}

inline QList<EmbeddedFont> embeddedFonts(const QByteArray& pdf)
{
    QList<EmbeddedFont> out;
    static const QRegularExpression descendant(QStringLiteral("/DescendantFonts \\[(\\d+) 0 R\\]"));
    static const QRegularExpression widths(QStringLiteral("/W \\[((?:\\s*\\d+ \\[[^\\]]*\\])*)\\s*\\]"));
    static const QRegularExpression entry(QStringLiteral("(\\d+) \\["));
    for (const auto& d : descendant.globalMatch(QString::fromLatin1(pdf))) {
        const QByteArray cid = objectOf(pdf, d.captured(1).toInt());
        const QByteArray descriptor = objectOf(pdf, referenceAfter(cid, QStringLiteral("/FontDescriptor")));
        int file = referenceAfter(descriptor, QStringLiteral("/FontFile2"));
        if (!file)
            file = referenceAfter(descriptor, QStringLiteral("/FontFile3"));
        EmbeddedFont f;
        f.program = fontProgramOf(objectOf(pdf, file));
        const auto w = widths.match(QString::fromLatin1(cid));
        for (const auto& e : entry.globalMatch(w.captured(1)))
            f.drawn << e.captured(1).toUInt();
        out << f;
    }
    return out;
}

// pdffonts' lines for the fonts (after its two heading lines).
inline QStringList fontLines(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdffonts"), {pdf});
    p.waitForFinished(60000);
    QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return lines.mid(2);
}

struct Rendered {
    QImage page;
    QString complaints; // what pdftoppm said on its error output
};

// Page 1 drawn by poppler at `dpi`.
inline Rendered renderFirstPage(const QString& pdf, int dpi)
{
    QTemporaryDir dir;
    QProcess p;
    p.start(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
             QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf, dir.filePath(QStringLiteral("page"))});
    p.waitForFinished(60000);
    return {QImage(dir.filePath(QStringLiteral("page.png"))), QString::fromUtf8(p.readAllStandardError())};
}

} // namespace pdffonts
