#pragma once
// The bytes of a GEDCOM file cut into pieces of whole records, so that threads can read
// the records of several pieces at once. A piece begins at a line of level 0 (the first
// piece at the file's beginning) and ends where the next piece begins: never inside a
// record, nor between the two characters of a line end, so that each piece's lines,
// counted on their own, add up to the file's.
#include <QByteArray>
#include <QByteArrayView>
#include <vector>

namespace gedcom {

struct RecordPiece {
    QByteArray block; // holds the bytes
    qsizetype from = 0, to = 0;
    QByteArrayView bytes() const { return QByteArrayView(block).sliced(from, to - from); }
};

// How the import reads a large file's records on several threads. Tests make the pieces
// small, to cut small files in many places.
struct PieceReading {
    qsizetype pieceBytes = qsizetype(128) << 10;
    // A smaller file is read by one thread: starting threads would cost more than they give.
    qint64 fromFileBytes = qint64(8) << 20;
    unsigned threads = 0; // 0: as many as the machine has, at most 8
    unsigned threadCount() const;
};
PieceReading& pieceReading();

class RecordCutter {
public:
    // Pieces of about `pieceBytes`, or of one record where a record is longer. The first
    // piece holds the first record alone, so that the header is read before any other.
    explicit RecordCutter(qsizetype pieceBytes) : pieceBytes_(pieceBytes) {}

    // The next bytes of the file, which end at a line end (but for the file's last); the
    // pieces they complete are added to `out`.
    void add(const QByteArray& bytes, std::vector<RecordPiece>& out);
    // The file's end: the record still open, if any, is the last piece.
    void finish(std::vector<RecordPiece>& out);

private:
    // Where the first record at or after `from` begins in `b`, or -1; whether `b` begins
    // with a line of its own is told by `lineStartAtZero`.
    static qsizetype nextRecordStart(const QByteArray& b, qsizetype from, bool lineStartAtZero);
    void cut(const QByteArray& b, qsizetype from, std::vector<RecordPiece>& out);

    qsizetype pieceBytes_;
    bool first_ = true; // no piece given yet
    QByteArray open_;   // the bytes since the last piece's end
};

} // namespace gedcom
