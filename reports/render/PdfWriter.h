#pragma once
// A PDF writer for reports of many thousand pages. Each page is written to the file as it
// is finished, text goes out as one string per run of text (not one operator per glyph),
// and the fonts are embedded at the end, cut down to the glyphs the pages use, with a map
// back to the characters, so the text can be searched and copied.
#include "reports/render/PageCanvas.h"

#include <QByteArray>
#include <QFileDevice>
#include <QHash>
#include <QRawFont>
#include <QSizeF>
#include <QString>
#include <memory>
#include <vector>

class PdfWriter : public PageCanvas {
public:
    enum class Target {
        // Written where it goes, for a caller that writes to a temporary file of its own.
        InPlace,
        // Written beside its file, unnamed, and put in the file's place only when complete:
        // a failure or a crash on the way leaves a file that was there as it was, and no
        // stray file.
        Whole,
    };
    // Throws ReportError when the file cannot be made.
    PdfWriter(const QString& path, const QSizeF& pagePoints, const QString& title, Target target);
    ~PdfWriter() override;

    void beginPage();
    void endPage();
    // Writes the fonts and the document's tables and puts the PDF in place. Throws
    // ReportError on a write failure.
    void finish();

    void text(const QFont& font, qreal x, qreal baseline, const QString& text) override;
    void line(qreal x1, qreal y1, qreal x2, qreal y2, qreal width) override;

private:
    struct Font;
    Font& fontFor(const QRawFont& raw);
    Font& fontFor(const QFont& font);
    void glyphs(Font& f, qreal size, qreal x, qreal y, const quint32* gids, const QString& text, int count);
    void useFont(Font& f, qreal size);
    int newObject();
    void startObject(int id);
    void writeStream(int id, const QByteArray& data, const QByteArray& extra = QByteArray());
    void write(const QByteArray& b);
    void writeFont(Font& f);

    std::unique_ptr<QFileDevice> file_;
    QString path_;
    QSizeF page_;
    QString title_;
    std::vector<qint64> offsets_; // by object id - 1
    std::vector<int> pages_;
    QByteArray content_;
    bool inText_ = false;
    Font* currentFont_ = nullptr;
    qreal currentSize_ = 0;
    std::vector<std::unique_ptr<Font>> fonts_;
    QHash<QString, Font*> byKey_;
    QHash<QString, Font*> byQFont_;
    QFont lastQFont_;
    Font* lastFont_ = nullptr;
    bool failed_ = false;
};
