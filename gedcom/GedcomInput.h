#pragma once
// The text of a GEDCOM file a piece at a time, as UTF-8, each piece ending at a line end, so
// that a large file is never held whole, and as often as the import reads it. A file of
// UTF-8 (or plain ASCII) is checked as it is read and handed on as it stands; any other is
// read whole once, decoded by decodeGedcomBytes, and its text kept as UTF-8. Either way the
// text, the encoding and the warnings are those decodeGedcomBytes gives for the whole file.
#include <QByteArray>
#include <QString>
#include <QStringDecoder>
#include <QStringList>
#include <optional>
#include <vector>

namespace gedcom {

class GedcomInput {
public:
    // The file at `path`: only a regular file of at most MaxGedcomFileBytes. Throws
    // GedcomError when it cannot be read as one.
    explicit GedcomInput(const QString& path);
    // Bytes in memory, decoded at once.
    explicit GedcomInput(const QByteArray& bytes);
    ~GedcomInput();
    GedcomInput(const GedcomInput&) = delete;
    GedcomInput& operator=(const GedcomInput&) = delete;

    // Thrown by next() when a file read as UTF-8 turns out to be none: the reading starts
    // again from the beginning, now of the whole file's text.
    struct Restart {};

    // The next piece; false at the end. Throws GedcomError (a read failure, a file grown
    // past the limit or changed since it was read before) or Restart. A lone surrogate of
    // text decoded from UTF-16 stands as its own three bytes (see appendUtf8Lossless).
    bool next(QByteArray& piece);
    // From the beginning again. The bytes read must then be the same as before.
    void rewind();
    // How far the reading is, 0..100; for text read whole, what the reader says of it.
    int percentDone(int readerPercent) const;
    // The size of the file; 0 for bytes in memory.
    qint64 bytes() const { return size_; }
    // Whether the pieces are the file's own bytes, UTF-8 or ASCII throughout as far as
    // read, which can be cut anywhere between lines; and how many bytes there are.
    bool readsBytesAsTheyAre() const { return streaming_ || asTheyAre_; }
    qint64 byteCount() const { return streaming_ ? size_ : whole_.size(); }
    // A later reading found other bytes than the first.
    [[noreturn]] void throwChanged() const;

    // What the bytes were read as, and the doubts about it; complete at the end of the
    // first reading.
    QString encoding() const;
    QStringList warnings() const;

private:
    bool nextWhole(QByteArray& piece);
    void readWhole();
    void keepWhole(const QString& text);
    qsizetype readBlock(QByteArray& into);

    QString shown_; // the path as the user sees it
    int fd_ = -1;
    qint64 size_ = 0;
    qint64 consumed_ = 0;
    bool streaming_ = false;
    bool asTheyAre_ = false; // bytes in memory handed on as they are
    bool atStart_ = true;
    bool done_ = false;
    int passes_ = 0;
    QByteArray head_;                       // the first bytes, for what decodeGedcomBytes tells of them
    QByteArray pending_;                    // read bytes after the last piece's end
    std::optional<QStringDecoder> decoder_; // only checks the bytes: they go on as they are
    std::vector<QChar> checked_;
    bool high_ = false;
    size_t hash_ = 0, firstHash_ = 0;
    qint64 firstLength_ = -1;
    // The whole file's text when it is not read as it goes.
    QByteArray whole_;
    QString encoding_;
    QStringList warnings_;
};

} // namespace gedcom
