#pragma once
// Reads GEDCOM lines into one tree per level-0 record, as forgiving as files in the wild
// need: CR, LF or CRLF line ends, blanks in front of the level, several blanks between the
// parts, lines without a level (taken as the continuation of the line before), and level
// jumps. CONC and CONT are folded into the value they continue, and "@@" escapes are
// undone by the rule of the file's version (everywhere in 5.5.x, only in front in 7.0).
#include "gedcom/GedcomError.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <functional>
#include <vector>

namespace gedcom {

struct GedcomNode {
    QString xref; // without the @ signs; empty when the line has none
    QString tag;
    QString value; // a pointer keeps its @ signs ("@I1@"); text is unescaped
    int line = 0;
    std::vector<GedcomNode> children;
    // How many of `children` the record being read has filled: the reader reuses the nodes
    // (and their strings' buffers) of the record before.
    int filled = 0;

    const GedcomNode* child(QLatin1StringView tag) const;
    QString childValue(QLatin1StringView tag) const;
    // True when the value is a pointer to a record ("@X@"), and that record's xref.
    bool isPointer() const;
    QString pointer() const;
};

// The longest line read, in characters. 5.5.1 allows 255 and 7.0 sets no limit; a line of
// a megabyte is no text any program writes, but a file of one endless line would be.
inline constexpr qsizetype MaxGedcomLineLength = qsizetype(1) << 20;

class GedcomReader {
public:
    explicit GedcomReader(const QString& text);
    // UTF-8 that comes in pieces, each ending at a line end: `next` gives the next piece,
    // false at the end. A lone surrogate may stand as its own three bytes (see
    // appendUtf8Lossless).
    explicit GedcomReader(std::function<bool(QByteArray&)> next);
    // Whole records of a file whose header was read already (`version` from it): the bytes
    // are read where they are, and must outlive the reader. Its lines are counted from the
    // first of `records`.
    GedcomReader(QByteArrayView records, const QString& version);

    // Whether the line at `line` (up to `end`, its line end or the end of the bytes) is
    // the first of a record, a line of level 0, as readRecord tells it.
    static bool startsRecord(const char* line, const char* end);
    // The error of a line longer than MaxGedcomLineLength, line `number` of the file.
    static GedcomError lineTooLong(int number);

    // The next level-0 record with everything under it; false at the end. Throws
    // GedcomError at a line longer than MaxGedcomLineLength. The nodes of `record` are
    // reused: pass the same one each time.
    bool readRecord(GedcomNode& record);

    // "5.5.1", "7.0", ... from the header (empty before it has been read or when missing).
    const QString& version() const { return version_; }
    bool isVersion7() const { return version_.startsWith(QLatin1Char('7')); }
    // How far the reading is, 0..100.
    int percentDone() const;

    int linesRead() const { return lineNo_; }
    int continuationLines() const { return continuationLines_; }
    int levelJumps() const { return levelJumps_; }
    int firstLevelJumpLine() const { return firstJumpLine_; }

private:
    struct Line {
        int level = -1; // -1: a line without a level
        QByteArrayView xref, tag, value;
        int number = 0;
    };
    bool nextLine(Line& l);
    // The value's text into `out`, its "@@" undone; appended when `append` is set.
    void unescapeInto(QString& out, QByteArrayView value, bool append);
    void fill(GedcomNode& node, const Line& l);
    // Valid until the next call.
    static const QString& intern(QByteArrayView tag);

    QByteArray text_;
    std::function<bool(QByteArray&)> nextPiece_;
    qsizetype pos_ = 0;
    qsizetype nextLf_ = -1, nextCr_ = -1; // in text_; its size when there is none
    int lineNo_ = 0;
    Line pending_;
    bool havePending_ = false;
    bool headerSeen_ = false;
    std::vector<GedcomNode*> stack_;
    QByteArray scratch_;
    QString part_;
    QString version_;
    int continuationLines_ = 0;
    int levelJumps_ = 0;
    int firstJumpLine_ = 0;
};

} // namespace gedcom
