#include "gedcom/GedcomReader.h"

#include "gedcom/GedcomError.h"
#include "gedcom/Utf8.h"

#include <QHash>
#include <algorithm>
#include <array>
#include <cstring>

namespace gedcom {

const GedcomNode* GedcomNode::child(QLatin1StringView t) const
{
    for (const GedcomNode& c : children)
        if (c.tag == t)
            return &c;
    return nullptr;
}

QString GedcomNode::childValue(QLatin1StringView t) const
{
    const GedcomNode* c = child(t);
    return c ? c->value : QString();
}

bool GedcomNode::isPointer() const
{
    return value.size() >= 3 && value.front() == QLatin1Char('@') && value.back() == QLatin1Char('@')
           && value[1] != QLatin1Char('#') && value[1] != QLatin1Char('@')
           && !QStringView(value).mid(1, value.size() - 2).contains(QLatin1Char('@'));
}

QString GedcomNode::pointer() const
{
    return isPointer() ? value.mid(1, value.size() - 2) : QString();
}

GedcomReader::GedcomReader(const QString& text)
{
    appendUtf8Lossless(text_, text);
}

GedcomReader::GedcomReader(std::function<bool(QByteArray&)> next) : nextPiece_(std::move(next)) {}

GedcomReader::GedcomReader(QByteArrayView records, const QString& version)
    : text_(QByteArray::fromRawData(records.data(), records.size())),
      headerSeen_(true),
      version_(version)
{
}

GedcomError GedcomReader::lineTooLong(int number)
{
    return GedcomError(QStringLiteral("Line %1 of the GEDCOM file is longer than %2 characters, more than a GEDCOM line can be.")
                           .arg(number)
                           .arg(MaxGedcomLineLength));
}

int GedcomReader::percentDone() const
{
    return text_.isEmpty() ? 100 : static_cast<int>(pos_ * 100 / text_.size());
}

const QString& GedcomReader::intern(QByteArrayView tag)
{
    // The same few dozen tags make up most lines; one shared string for each saves an
    // allocation per line. Tags of up to seven ASCII characters are found by a key of
    // their bytes and length.
    static thread_local QString other;
    quint64 key = 0;
    bool ascii = tag.size() <= 7;
    for (qsizetype i = 0; ascii && i < tag.size(); ++i) {
        const auto c = static_cast<unsigned char>(tag[i]);
        ascii = c <= 0x7F;
        key = (key << 8) | c;
    }
    if (!ascii) {
        setFromUtf8(other, tag);
        return other;
    }
    key |= quint64(tag.size()) << 56;
    // The last string found for each of a few slots, before the pool is asked.
    struct Recent {
        quint64 key = 0;
        QString tag;
    };
    static thread_local std::array<Recent, 64> recent;
    Recent& slot = recent[(key ^ (key >> 29) ^ (key >> 17)) & 63];
    if (slot.key == key && !slot.tag.isNull())
        return slot.tag;
    static thread_local QHash<quint64, QString> pool;
    auto it = pool.constFind(key);
    if (it == pool.constEnd()) {
        if (pool.size() >= 4096) {
            other = QString::fromLatin1(tag.data(), tag.size());
            return other;
        }
        it = pool.insert(key, QString::fromLatin1(tag.data(), tag.size()));
    }
    slot = Recent{key, *it};
    return slot.tag;
}

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isLineEnd(char c) { return c == '\n' || c == '\r'; }

// A line's length as text, in UTF-16 units, as the limit counts it.
qsizetype unitsIn(const char* s, qsizetype n)
{
    qsizetype units = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        units += (b & 0xC0) != 0x80;
        units += b >= 0xF0;
    }
    return units;
}

// Past the blanks, and the byte order marks (U+FEFF) that a joined file may hold anywhere.
qsizetype skipLead(const char* s, qsizetype i, qsizetype end)
{
    for (;;) {
        if (i < end && isBlank(s[i]))
            ++i;
        else if (end - i >= 3 && s[i] == '\xEF' && s[i + 1] == '\xBB' && s[i + 2] == '\xBF')
            i += 3;
        else
            return i;
    }
}

// The level of a line whose text begins at `i`, which is moved past its digits; -1 for a
// line without one (no digits, or digits that a blank does not end).
int levelAt(const char* s, qsizetype& i, qsizetype end)
{
    if (s[i] < '0' || s[i] > '9')
        return -1;
    int level = 0;
    while (i < end && s[i] >= '0' && s[i] <= '9') {
        level = level < 1000 ? level * 10 + (s[i] - '0') : level;
        ++i;
    }
    return i < end && !isBlank(s[i]) ? -1 : level;
}

} // namespace

bool GedcomReader::startsRecord(const char* line, const char* end)
{
    const qsizetype n = end - line;
    qsizetype i = skipLead(line, 0, n);
    return i < n && levelAt(line, i, n) == 0;
}

bool GedcomReader::nextLine(Line& l)
{
    qsizetype n = text_.size();
    const char* s = text_.constData();
    for (;;) {
        if (pos_ >= n) {
            // The line handed out last points into the piece: it is used before the next call.
            if (!nextPiece_ || !nextPiece_(text_))
                return false;
            pos_ = 0;
            nextLf_ = nextCr_ = -1;
            n = text_.size();
            s = text_.constData();
            continue;
        }
        qsizetype start = pos_;
        // The next LF and the next CR, each looked for again only once passed: a file has
        // one kind of line end or both, and a kind it lacks costs one search a piece.
        auto next = [&](qsizetype& at, char c) {
            if (at < start) {
                const void* hit = std::memchr(s + start, c, static_cast<size_t>(n - start));
                at = hit ? static_cast<const char*>(hit) - s : n;
            }
        };
        next(nextLf_, '\n');
        next(nextCr_, '\r');
        qsizetype end = std::min(nextLf_, nextCr_);
        if (end - start > MaxGedcomLineLength && unitsIn(s + start, end - start) > MaxGedcomLineLength)
            throw lineTooLong(lineNo_ + 1);
        // CR, LF, CRLF and even LFCR end one line.
        pos_ = end;
        if (pos_ < n) {
            const char first = s[pos_++];
            if (pos_ < n && isLineEnd(s[pos_]) && s[pos_] != first)
                ++pos_;
        }
        ++lineNo_;
        qsizetype i = skipLead(s, start, end);
        if (i == end)
            continue; // blank line
        l = Line();
        l.number = lineNo_;
        const int level = levelAt(s, i, end);
        if (level < 0) {
            l.level = -1;
            l.value = QByteArrayView(s + start, end - start);
            return true;
        }
        while (i < end && isBlank(s[i]))
            ++i;
        if (i < end && s[i] == '@') {
            qsizetype j = i + 1;
            while (j < end && s[j] != '@')
                ++j;
            if (j < end) {
                l.xref = QByteArrayView(s + i + 1, j - i - 1);
                i = j + 1;
                while (i < end && isBlank(s[i]))
                    ++i;
            }
        }
        qsizetype t = i;
        while (t < end && !isBlank(s[t]))
            ++t;
        l.tag = QByteArrayView(s + i, t - i);
        if (t < end)
            ++t; // the one delimiter; any further blanks belong to the value
        l.value = QByteArrayView(s + t, end - t);
        l.level = level;
        return true;
    }
}

void GedcomReader::unescapeInto(QString& out, QByteArrayView v, bool append)
{
    QString& into = append ? part_ : out;
    // '@' is one byte and never part of another character's bytes: the bytes are unescaped
    // as the text would be.
    if (v.isEmpty() || !std::memchr(v.data(), '@', static_cast<size_t>(v.size()))) {
        setFromUtf8(into, v);
    } else if (v.size() >= 3 && v.front() == '@' && v.back() == '@' && v[1] != '@' && v[1] != '#'
               && !v.sliced(1, v.size() - 2).contains('@')) {
        setFromUtf8(into, v); // a pointer
    } else if (isVersion7()) {
        setFromUtf8(into, v.startsWith("@@") ? v.sliced(1) : v);
    } else {
        scratch_.clear();
        for (qsizetype i = 0; i < v.size(); ++i) {
            scratch_ += v[i];
            if (v[i] == '@' && i + 1 < v.size() && v[i + 1] == '@')
                ++i;
        }
        setFromUtf8(into, scratch_);
    }
    if (append)
        out += part_;
}

void GedcomReader::fill(GedcomNode& node, const Line& l)
{
    if (l.xref.isNull())
        node.xref = QString();
    else
        setFromUtf8(node.xref, l.xref);
    // A reused node mostly has the tag it had: then it keeps its string.
    bool same = node.tag.size() == l.tag.size();
    for (qsizetype k = 0; same && k < l.tag.size(); ++k)
        same = node.tag[k].unicode() == static_cast<unsigned char>(l.tag[k]) && static_cast<unsigned char>(l.tag[k]) < 0x80;
    if (!same)
        node.tag = intern(l.tag);
    unescapeInto(node.value, l.value, false);
    node.line = l.number;
    node.filled = 0;
}

namespace {

// What the record did not fill of the nodes reused from the one before goes.
void dropUnfilled(GedcomNode& node)
{
    node.children.resize(static_cast<size_t>(node.filled));
    for (GedcomNode& c : node.children)
        dropUnfilled(c);
}

} // namespace

bool GedcomReader::readRecord(GedcomNode& record)
{
    Line l;
    if (havePending_) {
        l = pending_;
        havePending_ = false;
    } else {
        do {
            if (!nextLine(l)) {
                record = GedcomNode();
                return false;
            }
            // Stray text before the first record cannot belong to anything.
            if (l.level != 0)
                ++continuationLines_;
        } while (l.level != 0);
    }
    // The pending line points into the piece, which the next call may replace: read now.
    fill(record, l);

    stack_.assign(1, &record);
    while (nextLine(l)) {
        if (l.level == 0) {
            pending_ = l;
            havePending_ = true;
            break;
        }
        if (l.level < 0) {
            // A line break inside a value that the writing program did not mark.
            GedcomNode* last = stack_.back();
            last->value += QLatin1Char('\n');
            unescapeInto(last->value, l.value, true);
            ++continuationLines_;
            continue;
        }
        int level = l.level;
        if (level > static_cast<int>(stack_.size())) {
            if (levelJumps_++ == 0)
                firstJumpLine_ = l.number;
            level = static_cast<int>(stack_.size());
        }
        stack_.resize(static_cast<size_t>(level));
        GedcomNode* parent = stack_.back();
        const bool continued = l.tag.size() == 4 && l.tag[0] == 'C' && l.tag[1] == 'O' && l.tag[2] == 'N';
        if (continued && l.tag[3] == 'C') {
            unescapeInto(parent->value, l.value, true);
            stack_.push_back(parent); // nothing hangs below a CONC; keep the depth consistent
            continue;
        }
        if (continued && l.tag[3] == 'T') {
            parent->value += QLatin1Char('\n');
            unescapeInto(parent->value, l.value, true);
            stack_.push_back(parent);
            continue;
        }
        if (parent->filled == static_cast<int>(parent->children.size()))
            parent->children.emplace_back();
        GedcomNode& c = parent->children[static_cast<size_t>(parent->filled++)];
        fill(c, l);
        stack_.push_back(&c);
    }
    dropUnfilled(record);

    if (!headerSeen_) {
        headerSeen_ = true;
        if (record.tag == QLatin1String("HEAD")) {
            if (const GedcomNode* gedc = record.child(QLatin1StringView("GEDC")))
                version_ = gedc->childValue(QLatin1StringView("VERS")).trimmed();
        }
    }
    return true;
}

} // namespace gedcom
