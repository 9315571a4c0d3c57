/*
 * Measures text as a sum of cached character widths and uses those widths to break text into
 * lines. wrap asks width for every word and blank, and for each character of a word that is too
 * long. The font metrics are bound to a one-pixel image rather than a screen or printer, so
 * results come out in points.
 */
#include "reports/render/TextMeasure.h"

#include <QImage>

namespace {

// Measuring happens on a 72 dpi device, so that one unit is one point.
const QPaintDevice* pointDevice()
{
    static QImage img = [] {
        // 2835 dots per metre times 0.0254 is 72.009 dots per inch, which the image reports as 72.
        QImage i(1, 1, QImage::Format_RGB32);
        i.setDotsPerMeterX(2835);
        i.setDotsPerMeterY(2835);
        return i;
    }();
    return &img;
}

} // namespace

QFont ReportFont(const QString& family, double points, bool bold)
{
    QFont f(family);
    f.setPointSizeF(points);
    f.setBold(bold);
    f.setKerning(false);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::PreferNoShaping);
    return f;
}

TextMeasure::TextMeasure(const QFont& font) : fm_(font, pointDevice()) { advance_.fill(-1); }

qreal TextMeasure::width(const QString& text) const
{
    qreal w = 0;
    for (const QChar c : text) {
        // A character from 0x300 up has no slot in the table, so the partial sum is dropped and
        // the whole text is measured in one call. A slot of -1 means not measured yet.
        const char16_t u = c.unicode();
        if (u >= advance_.size())
            return fm_.horizontalAdvance(text);
        qreal& a = advance_[u];
        if (a < 0)
            a = fm_.horizontalAdvance(c);
        w += a;
    }
    return w;
}

QStringList TextMeasure::wrap(const QString& text, qreal avail) const
{
    QStringList out;
    // Text that fits is returned as it stands, runs of blanks included; the path below joins words
    // with single blanks.
    if (!text.contains(QLatin1Char('\n')) && width(text) <= avail) {
        out << text;
        return out;
    }
    const QStringList paragraphs = QString(text).remove(QLatin1Char('\r')).split(QLatin1Char('\n'));
    for (const QString& para : paragraphs) {
        QString line;
        qreal lineW = 0;
        const qreal blank = width(QStringLiteral(" "));
        for (const QString& word : para.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            qreal ww = width(word);
            if (!line.isEmpty() && lineW + blank + ww <= avail) {
                line += QLatin1Char(' ') + word;
                lineW += blank + ww;
                continue;
            }
            if (!line.isEmpty())
                out << line;
            line.clear();
            lineW = 0;
            if (ww <= avail) {
                line = word;
                lineW = ww;
                continue;
            }
            // A word longer than the line is broken where it must be.
            QString piece;
            for (const QChar c : word) {
                const qreal cw = width(QString(c));
                // A piece holds at least one character, so a character wider than the line still
                // gets a line of its own.
                if (!piece.isEmpty() && lineW + cw > avail) {
                    out << piece;
                    piece.clear();
                    lineW = 0;
                }
                piece += c;
                lineW += cw;
            }
            // The rest of a broken word starts the next line, and following words may join it.
            line = piece;
        }
        out << line;
    }
    return out;
}
