/*
 * Writes a PDF file object by object from drawing calls. A caller puts the text() and line() calls
 * of a page between beginPage() and endPage(), and calls finish() after the last page. Page
 * content gathers in content_ and is written at endPage(). Fonts are only collected meanwhile,
 * because the glyphs to keep are not known until the end; finish() writes them, the fixed objects,
 * the cross-reference table and the trailer. A failed write is remembered in failed_ and reported
 * by finish().
 */
#include "reports/render/PdfWriter.h"

#include "reports/engine/ReportError.h"
#include "reports/render/FontSubset.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSaveFile>
#include <QTextLayout>
#include <algorithm>
#include <array>
#include <charconv>

// One font to embed. Its five object numbers are reserved when the font is first met, and
// writeFont() fills them at the end.
struct PdfWriter::Font {
    QRawFont raw; // at 1000 pixels per em, so that advances are PDF glyph widths
    // The name that ties the page content to the shared resources in object 4, such as F0.
    QByteArray resource;
    QByteArray baseName;
    int type0 = 0, cid = 0, descriptor = 0, file = 0, toUnicode = 0;
    // Indexed by UTF-16 unit below 0x3000. A 0 means the font has no glyph for it, which sends the
    // text to the layout path in text().
    std::array<qint32, 0x3000> glyphOf; // -1: not looked up yet
    QHash<quint32, QString> used;       // glyph -> the characters it shows
    // Set once a glyph has its characters in `used`, so that glyphs() can skip the hash lookup.
    std::vector<bool> seen = std::vector<bool>(65536, false);
};

namespace {

// Appends a number with at most two decimals, as short as it can be.
void appendNum(QByteArray& out, qreal v)
{
    char buf[40];
    // to_chars ignores the locale; a decimal comma would break the PDF syntax.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 2);
    // A huge value does not fit the buffer in fixed notation; 0 keeps the syntax valid.
    if (ec != std::errc()) {
        out += '0';
        return;
    }
    char* dot = std::find(buf, end, '.');
    if (dot != end) {
        // 12.50 becomes 12.5, and 12.00 becomes 12 once the bare dot is dropped too.
        while (end > dot && (end[-1] == '0'))
            --end;
        if (end == dot + 1)
            end = dot;
    }
    if (end == buf || (end == buf + 1 && buf[0] == '-'))
        out += '0';
    else if (end == buf + 2 && buf[0] == '-' && buf[1] == '0')
        out += '0';
    else
        out.append(buf, end - buf);
}

QByteArray num(qreal v)
{
    QByteArray b;
    appendNum(b, v);
    return b;
}

QByteArray deflate(const QByteArray& data, int level)
{
    // qCompress puts the length in front of the zlib stream; PDF wants the stream alone.
    return qCompress(data, level).mid(4);
}

QByteArray hex16(quint32 v) { return QByteArray::number(v, 16).rightJustified(4, '0').toUpper(); }

// Works by UTF-16 unit, so a character above U+FFFF becomes its surrogate pair: U+1F600 gives
// D83DDE00.
QByteArray utf16Hex(const QString& s)
{
    QByteArray out;
    for (QChar c : s)
        out += hex16(c.unicode());
    return out;
}

// A TrueType (or OpenType) file put together again from the font's own tables.
QByteArray sfntOf(const QRawFont& raw, bool& hasGlyf)
{
    // Kept in ascending byte order, capitals first, because the table directory must be sorted by
    // tag. Tables the font lacks are skipped.
    static const char* const tags[] = {"CFF ", "OS/2", "cmap", "cvt ", "fpgm", "glyf", "head", "hhea",
                                       "hmtx", "loca", "maxp", "name", "post", "prep"};
    QList<std::pair<QByteArray, QByteArray>> tables;
    for (const char* t : tags) {
        const QByteArray data = raw.fontTable(t);
        if (!data.isEmpty())
            tables.append({QByteArray(t), data});
    }
    hasGlyf = std::any_of(tables.cbegin(), tables.cend(), [](const auto& t) { return t.first == "glyf"; });
    const quint16 n = static_cast<quint16>(tables.size());
    // These header fields serve a binary search of the directory. With 10 tables entrySelector
    // stops at 3, searchRange is 8 * 16 = 128 and the last field is 160 - 128 = 32.
    quint16 entrySelector = 0;
    while ((2u << entrySelector) <= n)
        ++entrySelector;
    const quint16 searchRange = static_cast<quint16>((1u << entrySelector) * 16);
    QByteArray out;
    auto u16 = [&](quint16 v) { out += char(v >> 8); out += char(v & 0xff); };
    auto u32 = [&](quint32 v) { u16(quint16(v >> 16)); u16(quint16(v & 0xffff)); };
    u32(hasGlyf ? 0x00010000u : 0x4F54544Fu);
    u16(n);
    u16(searchRange);
    u16(entrySelector);
    u16(static_cast<quint16>(n * 16 - searchRange));
    // Data starts after the 12-byte header and 16 bytes per table. Each table is padded to a
    // multiple of 4, so one of 5 bytes moves the next offset by 8.
    quint32 offset = 12 + 16u * n;
    for (const auto& [tag, data] : tables) {
        quint32 sum = 0;
        for (qsizetype i = 0; i < data.size(); i += 4) {
            quint32 w = 0;
            // The checksum adds big-endian 32-bit words and wraps on overflow. Bytes past the end
            // count as zero, which matches the padding written below.
            for (int k = 0; k < 4; ++k)
                w = (w << 8) | (i + k < data.size() ? static_cast<quint8>(data[i + k]) : 0u);
            sum += w;
        }
        out += tag;
        u32(sum);
        u32(offset);
        u32(static_cast<quint32>(data.size()));
        offset += static_cast<quint32>((data.size() + 3) & ~qsizetype(3));
    }
    for (const auto& t : tables) {
        out += t.second;
        while (out.size() % 4)
            out += '\0';
    }
    return out;
}

// Whether `raw` is a real font whose tables can be embedded.
bool isFontFile(const QRawFont& raw)
{
    return raw.isValid() && !raw.fontTable("head").isEmpty() && !raw.fontTable("cmap").isEmpty();
}

// The six capital letters PDF puts before the name of a font that is embedded in part, taken
// from the glyphs kept so that the same report gives the same file.
QByteArray subsetTag(const QList<quint32>& gids)
{
    // The result depends on the order of the ids, so the caller must sort them; a hash's keys come
    // in no fixed order.
    quint32 h = 2166136261u;
    for (quint32 g : gids)
        h = (h ^ g) * 16777619u;
    QByteArray tag;
    for (int i = 0; i < 6; ++i, h /= 26)
        tag += char('A' + h % 26);
    return tag;
}

// 2835 dots per metre is 72 dpi (2835 * 0.0254 = 72.01), so a text layout on this device measures
// in points. The image is static, which keeps the returned pointer valid.
const QPaintDevice* pointDevice()
{
    static QImage img = [] {
        QImage i(1, 1, QImage::Format_RGB32);
        i.setDotsPerMeterX(2835);
        i.setDotsPerMeterY(2835);
        return i;
    }();
    return &img;
}

} // namespace

PdfWriter::PdfWriter(const QString& path, const QSizeF& pagePoints, const QString& title, Target target)
    : path_(QFileInfo(path).absoluteFilePath()),
      page_(pagePoints),
      title_(title)
{
    // QSaveFile leaves an existing file untouched until commit(), so a run that is abandoned does
    // not destroy it. QFile writes straight to the path.
    if (target == Target::Whole)
        file_ = std::make_unique<QSaveFile>(path);
    else
        file_ = std::make_unique<QFile>(path);
    if (!file_->open(QIODevice::WriteOnly))
        throw ReportError(QStringLiteral("Cannot write the file \"%1\": %2").arg(path_, file_->errorString()));
    write("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    // Fixed numbers let each page refer to its parent and resources before those objects are
    // written.
    for (int i = 0; i < 4; ++i)
        newObject(); // 1 catalog, 2 page tree, 3 document information, 4 resources
}

// Defined here, where Font is a complete type, because destroying the owned fonts needs it.
PdfWriter::~PdfWriter() = default;

// Only reserves a number, counting from 1; startObject() records the offset later. Objects can
// therefore refer to one another before they are written.
int PdfWriter::newObject()
{
    offsets_.push_back(-1);
    return static_cast<int>(offsets_.size());
}

void PdfWriter::write(const QByteArray& b)
{
    if (file_->write(b) != b.size())
        failed_ = true;
}

void PdfWriter::startObject(int id)
{
    // Taken before the header is written, since the cross-reference table must point at the object
    // number itself.
    offsets_[static_cast<size_t>(id - 1)] = file_->pos();
    write(QByteArray::number(id) + " 0 obj\n");
}

void PdfWriter::writeStream(int id, const QByteArray& data, const QByteArray& extra)
{
    startObject(id);
    // Length counts the data alone, without the line break before endstream.
    write("<< /Length " + QByteArray::number(data.size()) + " " + extra + " >>\nstream\n");
    write(data);
    write("\nendstream\nendobj\n");
}

PdfWriter::Font& PdfWriter::fontFor(const QRawFont& r)
{
    // Size is left out of the key, so a face drawn at several sizes is embedded once.
    const QString key = r.familyName() + QLatin1Char('/') + r.styleName() + QLatin1Char('/') + QString::number(r.weight())
                        + (r.style() == QFont::StyleNormal ? QString() : QStringLiteral("/i"));
    if (Font* f = byKey_.value(key))
        return *f;
    auto f = std::make_unique<Font>();
    f->raw = r;
    f->raw.setPixelSize(1000);
    f->glyphOf.fill(-1);
    f->resource = "F" + QByteArray::number(static_cast<int>(fonts_.size()));
    // Spaces and delimiters cannot stand in a PDF name: "DejaVu Sans" with style "Bold" becomes
    // DejaVuSans-Bold.
    QByteArray base;
    for (QChar c : r.familyName() + QLatin1Char('-') + r.styleName())
        if (c.unicode() > 32 && c.unicode() < 127 && !QByteArray("()<>[]{}/%#").contains(char(c.unicode())))
            base += char(c.unicode());
    f->baseName = base.isEmpty() ? QByteArray("Font") : base;
    f->type0 = newObject();
    f->cid = newObject();
    f->descriptor = newObject();
    f->file = newObject();
    f->toUnicode = newObject();
    // The maps and currentFont_ keep plain pointers. They stay valid as fonts_ grows, because it
    // holds owning pointers and the Font itself does not move.
    Font* p = f.get();
    fonts_.push_back(std::move(f));
    byKey_.insert(key, p);
    return *p;
}

PdfWriter::Font& PdfWriter::fontFor(const QFont& font)
{
    if (lastFont_ && font == lastQFont_)
        return *lastFont_;
    // A change of size fails the comparison above but still hits this key, which avoids making the
    // raw font again.
    const QString key = font.family() + QLatin1Char('/') + QString::number(font.weight()) + QLatin1Char('/')
                        + QString::number(font.style());
    if (Font* f = byQFont_.value(key)) {
        lastQFont_ = font;
        lastFont_ = f;
        return *f;
    }
    Font& f = fontFor(QRawFont::fromFont(font));
    lastQFont_ = font;
    lastFont_ = &f;
    byQFont_.insert(key, &f);
    return f;
}

void PdfWriter::beginPage()
{
    content_.clear();
    inText_ = false;
    currentFont_ = nullptr;
}

void PdfWriter::useFont(Font& f, qreal size)
{
    // line() closes the text object, so text after it opens a new one and names its font again.
    // Runs that follow in the same font and size need no further Tf.
    if (!inText_) {
        content_ += "BT\n";
        inText_ = true;
        currentFont_ = nullptr;
    }
    if (currentFont_ != &f || currentSize_ != size) {
        content_ += '/';
        content_ += f.resource;
        content_ += ' ';
        appendNum(content_, size);
        content_ += " Tf\n";
        currentFont_ = &f;
        currentSize_ = size;
    }
}

// Appends one run of glyphs and records them in f.used, from which writeFont() takes the widths,
// the subset and the character map. Each id is written as two bytes, high byte first, as
// Identity-H reads them.
void PdfWriter::glyphs(Font& f, qreal size, qreal x, qreal y, const quint32* gids, const QString& text, int count)
{
    useFont(f, size);
    content_ += "1 0 0 1 ";
    appendNum(content_, x);
    content_ += ' ';
    // Callers count y down from the top, PDF up from the bottom: on a page 842 points high, a
    // baseline at 100 is written as 742.
    appendNum(content_, page_.height() - y);
    content_ += " Tm (";
    for (int i = 0; i < count; ++i) {
        const quint32 g = gids[i];
        for (const char b : {char((g >> 8) & 0xff), char(g & 0xff)}) {
            // Glyph 0x0028 has "(" as its low byte, which unescaped would upset the nesting of the
            // string.
            if (b == '(' || b == ')' || b == '\\')
                content_ += '\\';
            // PDF reads a bare carriage return in a string as a line feed, which would turn glyph
            // 0x000D into 0x000A.
            if (b == '\r')
                content_ += "\\r";
            else
                content_ += b;
        }
        if (g < f.seen.size() && f.seen[g])
            continue;
        // A glyph drawn without its characters (shaped text) is listed for its width only,
        // so that a later plain use can still give it its characters.
        const QString chars = text.size() == count ? QString(text[i]) : (i == 0 ? text : QString());
        // The first characters recorded for a glyph stay, while an empty entry left by shaped text
        // is replaced.
        if (!chars.isEmpty() && (g < f.seen.size() || f.used.value(g).isEmpty())) {
            if (g < f.seen.size())
                f.seen[g] = true;
            f.used.insert(g, chars);
        } else if (!f.used.contains(g)) {
            f.used.insert(g, QString());
        }
    }
    content_ += ") Tj\n";
}

// Takes the short path only if every UTF-16 unit is below 0x3000 and has a glyph in the font. A
// single one that fails sends the whole text through QTextLayout.
void PdfWriter::text(const QFont& font, qreal x, qreal baseline, const QString& text)
{
    if (text.isEmpty())
        return;
    Font& f = fontFor(font);
    const qreal size = font.pointSizeF();
    // Most report text is in the main font: its glyphs are looked up one character at a time.
    std::vector<quint32> gids(static_cast<size_t>(text.size()));
    bool simple = true;
    for (qsizetype i = 0; i < text.size() && simple; ++i) {
        const char16_t u = text[i].unicode();
        // Surrogates lie above this limit, so a character made of two units is never looked up as
        // two glyphs.
        if (u >= f.glyphOf.size()) {
            simple = false;
            break;
        }
        qint32& g = f.glyphOf[u];
        if (g < 0) {
            const QChar c(u);
            quint32 gid = 0;
            int n = 1;
            f.raw.glyphIndexesForChars(&c, 1, &gid, &n);
            // A failed lookup is stored as 0 as well, so it is not tried again.
            g = n == 1 ? static_cast<qint32>(gid) : 0;
        }
        if (g == 0)
            simple = false;
        gids[static_cast<size_t>(i)] = static_cast<quint32>(g);
    }
    if (simple) {
        glyphs(f, size, x, baseline, gids.data(), text, static_cast<int>(text.size()));
        return;
    }
    // Other scripts: the text layout finds the fonts that have the glyphs, and shapes them.
    // Shaped glyphs do not map back to characters one by one, so the text goes along as the
    // run's actual text, which is what readers copy and search.
    QTextLayout layout(text, font, const_cast<QPaintDevice*>(pointDevice()));
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // Wide enough that report text stays on the one line created here.
    line.setLineWidth(1e6);
    layout.endLayout();
    // Opens the text object before the marked run starts. A BT inside the run would make the two
    // overlap, where PDF wants them nested.
    useFont(f, size);
    content_ += "/Span << /ActualText <FEFF" + utf16Hex(text) + "> >> BDC\n";
    for (const QGlyphRun& run : layout.glyphRuns()) {
        const QRawFont raw = run.rawFont();
        const QList<quint32> ids = run.glyphIndexes();
        const QList<QPointF> pos = run.positions();
        // Where no installed font has the letters, the layout hands out a stand-in that is no
        // font file at all; the report font's missing-glyph box takes their places.
        const bool embeddable = isFontFile(raw);
        Font& rf = embeddable ? fontFor(raw) : f;
        const qreal runSize = embeddable ? raw.pixelSize() : size;
        for (qsizetype i = 0; i < ids.size(); ++i) {
            const quint32 g = embeddable ? ids[i] : 0;
            // Layout positions count from the top of the line, so the ascent is taken off: with an
            // ascent of 9, a glyph at y 9 lands exactly on the baseline.
            glyphs(rf, runSize, x + pos[i].x(), baseline + pos[i].y() - line.ascent(), &g, QString(), 1);
        }
    }
    content_ += "EMC\n";
}

void PdfWriter::line(qreal x1, qreal y1, qreal x2, qreal y2, qreal width)
{
    // Path operators are not allowed inside a text object.
    if (inText_) {
        content_ += "ET\n";
        inText_ = false;
    }
    const qreal h = page_.height();
    content_ += num(width) + " w 0 G " + num(x1) + " " + num(h - y1) + " m " + num(x2) + " " + num(h - y2) + " l S\n";
}

void PdfWriter::endPage()
{
    if (inText_)
        content_ += "ET\n";
    inText_ = false;
    const int contents = newObject();
    writeStream(contents, deflate(content_, 1), "/Filter /FlateDecode");
    const int page = newObject();
    startObject(page);
    write("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + num(page_.width()) + " " + num(page_.height())
          + "] /Resources 4 0 R /Contents " + QByteArray::number(contents) + " 0 R >>\nendobj\n");
    pages_.push_back(page);
}

// Fills the five objects reserved for a font. It has to run after the last page, since a glyph
// drawn later would be missing from the widths and the subset.
void PdfWriter::writeFont(Font& f)
{
    QList<quint32> gids = f.used.keys();
    std::sort(gids.begin(), gids.end());
    const QList<QPointF> adv = f.raw.advancesForGlyphIndexes(gids, QRawFont::UseDesignMetrics);
    // One entry per glyph: glyph 36 with an advance of 684 gives "36 [684]".
    QByteArray widths = "[";
    for (qsizetype i = 0; i < gids.size(); ++i)
        widths += QByteArray::number(gids[i]) + " [" + num(adv[i].x()) + "] ";
    widths += "]";

    bool hasGlyf = true;
    const QByteArray whole = sfntOf(f.raw, hasGlyf);
    QList<char32_t> chars;
    for (const QString& s : std::as_const(f.used))
        for (char32_t c : s.toUcs4())
            chars << c;
    // A font the subsetter cannot read is still shown, whole.
    const QByteArray cut = SubsetFont(whole, gids, chars);
    // Glyph ids are the same in both, so the page content and the widths fit either one.
    const QByteArray& sfnt = cut.isEmpty() ? whole : cut;
    const QByteArray baseName = cut.isEmpty() ? f.baseName : subsetTag(gids) + '+' + f.baseName;
    const QByteArray ref = " 0 R";
    startObject(f.type0);
    write("<< /Type /Font /Subtype /Type0 /BaseFont /" + baseName + " /Encoding /Identity-H /DescendantFonts ["
          + QByteArray::number(f.cid) + ref + "] /ToUnicode " + QByteArray::number(f.toUnicode) + ref + " >>\nendobj\n");
    startObject(f.cid);
    write("<< /Type /Font /Subtype /" + QByteArray(hasGlyf ? "CIDFontType2" : "CIDFontType0") + " /BaseFont /" + baseName
          + " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor "
          + QByteArray::number(f.descriptor) + ref + " /DW 1000 /W " + widths
          + (hasGlyf ? QByteArray(" /CIDToGIDMap /Identity") : QByteArray()) + " >>\nendobj\n");
    startObject(f.descriptor);
    // QRawFont gives the descent as a positive distance, while PDF wants it negative, below the
    // baseline.
    write("<< /Type /FontDescriptor /FontName /" + baseName + " /Flags 32 /FontBBox [-1000 " + num(-f.raw.descent())
          + " 2000 " + num(f.raw.ascent()) + "] /ItalicAngle 0 /Ascent " + num(f.raw.ascent()) + " /Descent "
          + num(-f.raw.descent()) + " /CapHeight " + num(f.raw.capHeight()) + " /StemV 80 "
          + (hasGlyf ? "/FontFile2 " : "/FontFile3 ") + QByteArray::number(f.file) + ref + " >>\nendobj\n");
    writeStream(f.file, deflate(sfnt, 6),
                "/Filter /FlateDecode /Length1 " + QByteArray::number(sfnt.size()) + (hasGlyf ? "" : " /Subtype /OpenType"));

    QByteArray cmap = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    // Glyphs that only came from shaped text have no characters to map; the ActualText of their
    // run carries the text.
    QList<quint32> mapped;
    for (quint32 g : gids)
        if (!f.used.value(g).isEmpty())
            mapped << g;
    // A bfchar block may hold at most 100 entries, so 250 glyphs make blocks of 100, 100 and 50.
    for (qsizetype i = 0; i < mapped.size(); i += 100) {
        const qsizetype n = std::min<qsizetype>(100, mapped.size() - i);
        cmap += QByteArray::number(n) + " beginbfchar\n";
        for (qsizetype k = i; k < i + n; ++k)
            cmap += "<" + hex16(mapped[k]) + "> <" + utf16Hex(f.used.value(mapped[k])) + ">\n";
        cmap += "endbfchar\n";
    }
    cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    writeStream(f.toUnicode, cmap);
}

void PdfWriter::finish()
{
    for (auto& f : fonts_)
        writeFont(*f);
    QByteArray fonts;
    for (auto& f : fonts_)
        fonts += "/" + f->resource + " " + QByteArray::number(f->type0) + " 0 R ";
    startObject(4);
    write("<< /Font << " + fonts + ">> /ProcSet [/PDF /Text] >>\nendobj\n");
    QByteArray kids;
    for (int p : pages_)
        kids += QByteArray::number(p) + " 0 R ";
    startObject(2);
    write("<< /Type /Pages /Count " + QByteArray::number(static_cast<qsizetype>(pages_.size())) + " /Kids [" + kids + "] >>\nendobj\n");
    startObject(3);
    write("<< /Title <FEFF" + utf16Hex(title_) + "> /Creator (Lineary) /Producer (Lineary) >>\nendobj\n");
    startObject(1);
    write("<< /Type /Catalog /Pages 2 0 R >>\nendobj\n");
    // Every object has been written by now, so offsets_ is complete, and startxref below points
    // here.
    const qint64 xref = file_->pos();
    // The count is one more than the objects, because entry 0, the head of the free list, is
    // included.
    QByteArray table = "xref\n0 " + QByteArray::number(static_cast<qsizetype>(offsets_.size()) + 1) + "\n0000000000 65535 f \n";
    // Entries must be exactly 20 bytes, as readers jump to them by number; hence the padding and
    // the space before the line break.
    for (qint64 off : offsets_)
        table += QByteArray::number(std::max<qint64>(off, 0)).rightJustified(10, '0') + " 00000 n \n";
    write(table);
    write("trailer\n<< /Size " + QByteArray::number(static_cast<qsizetype>(offsets_.size()) + 1)
          + " /Root 1 0 R /Info 3 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n");
    bool written = !failed_;
    if (auto* whole = qobject_cast<QSaveFile*>(file_.get())) {
        // commit() puts the new file in place, and it fails by itself after an earlier write
        // error.
        written = whole->commit() && written;
    } else {
        // Flushing brings out errors in bytes still buffered, such as a full disk, before the
        // result is judged.
        written = file_->flush() && written;
        file_->close();
        written = written && file_->error() == QFileDevice::NoError;
    }
    if (!written)
        throw ReportError(QStringLiteral("Cannot write the file \"%1\": %2").arg(path_, file_->errorString()));
}
