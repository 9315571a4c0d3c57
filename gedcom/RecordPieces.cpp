/*
 * Cuts a file that arrives in blocks of bytes into pieces that end where a record ends, so that
 * each can be read without its neighbours. add() takes the blocks in file order and holds the
 * unfinished tail in open_ until a later block completes it; finish() must come last to hand out
 * what is left.
 */
#include "gedcom/RecordPieces.h"

#include "gedcom/GedcomReader.h"

#include <algorithm>
#include <thread>

namespace gedcom {
namespace {

bool isLineEnd(char c) { return c == '\n' || c == '\r'; }

} // namespace

unsigned PieceReading::threadCount() const
{
    // hardware_concurrency() may return 0 when the number is unknown; the clamp makes that 1, and
    // 16 becomes 8.
    return threads > 0 ? threads : std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
}

PieceReading& pieceReading()
{
    static PieceReading reading;
    return reading;
}

qsizetype RecordCutter::nextRecordStart(const QByteArray& b, qsizetype from, bool lineStartAtZero)
{
    const char* s = b.constData();
    const qsizetype n = b.size();
    qsizetype p = from;
    while (p < n) {
        // A position inside a line is moved to the next line first. At 0 the byte before lies in
        // an earlier block, so the caller has to say.
        if (p == 0 ? !lineStartAtZero : !isLineEnd(s[p - 1])) {
            while (p < n && !isLineEnd(s[p]))
                ++p;
            while (p < n && isLineEnd(s[p]))
                ++p;
            continue;
        }
        qsizetype end = p;
        while (end < n && !isLineEnd(s[end]))
            ++end;
        if (GedcomReader::startsRecord(s + p, s + end))
            return p;
        p = end;
        while (p < n && isLineEnd(s[p]))
            ++p;
    }
    return -1;
}

void RecordCutter::cut(const QByteArray& b, qsizetype from, std::vector<RecordPiece>& out)
{
    for (;;) {
        // The search starts a full piece size on, so a piece is never shorter than that: with size
        // 100 and records at 0, 60 and 130, the cut falls at 130.
        const qsizetype next = from + pieceBytes_ < b.size() ? nextRecordStart(b, from + pieceBytes_, true) : -1;
        if (next < 0) {
            open_ = b.sliced(from);
            return;
        }
        out.push_back(RecordPiece{b, from, next});
        from = next;
    }
}

void RecordCutter::add(const QByteArray& bytes, std::vector<RecordPiece>& out)
{
    if (first_) {
        open_ += bytes;
        // The header alone: what it says of the version is needed to read the rest.
        const qsizetype head = nextRecordStart(open_, 0, true);
        // head + 1 is inside the header's first line, so the search passes over it to the second
        // record.
        const qsizetype next = head < 0 ? -1 : nextRecordStart(open_, head + 1, true);
        if (next < 0)
            return;
        first_ = false;
        const QByteArray b = std::move(open_);
        open_ = QByteArray();
        out.push_back(RecordPiece{b, 0, next});
        cut(b, next, out);
        return;
    }
    const qsizetype start = nextRecordStart(bytes, 0, open_.isEmpty() || isLineEnd(open_.back()));
    if (start < 0) {
        open_ += bytes; // one long record
        return;
    }
    // The bytes before the first record start finish the record held in open_; with start 0, open_
    // was already complete and goes out alone.
    if (start > 0 || !open_.isEmpty()) {
        QByteArray joined = std::move(open_);
        joined += QByteArrayView(bytes).first(start);
        open_ = QByteArray();
        out.push_back(RecordPiece{joined, 0, joined.size()});
    }
    cut(bytes, start, out);
}

void RecordCutter::finish(std::vector<RecordPiece>& out)
{
    if (!open_.isEmpty())
        out.push_back(RecordPiece{open_, 0, open_.size()});
    open_ = QByteArray();
    first_ = false;
}

} // namespace gedcom
