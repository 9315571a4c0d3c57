#pragma once
// Widths of text in one font, in points, and line breaking. Reports measure hundreds of
// thousands of strings, so the widths of the common characters are kept; the fonts are
// set up without shaping, kerning or hinting, so a text's width is the sum of its
// characters' widths on every device.
#include <QFont>
#include <QFontMetricsF>
#include <QString>
#include <QStringList>
#include <array>

// A report font of `family` at `points`, set up for exact measuring (see above).
QFont ReportFont(const QString& family, double points, bool bold = false);

class TextMeasure {
public:
    explicit TextMeasure(const QFont& font);
    qreal width(const QString& text) const;
    qreal ascent() const { return fm_.ascent(); }
    qreal lineSpacing() const { return fm_.lineSpacing(); }
    // The lines `text` takes within `width`: broken at blanks, a word wider than the line
    // at characters, and at every line break of the text. Never empty.
    QStringList wrap(const QString& text, qreal width) const;

private:
    QFontMetricsF fm_;
    mutable std::array<qreal, 0x300> advance_;
};
