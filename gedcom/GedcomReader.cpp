#include "gedcom/GedcomReader.h"

#include "gedcom/GedcomError.h"

#include <QHash>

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

GedcomReader::GedcomReader(const QString& text) : text_(text) {}

GedcomReader::GedcomReader(std::function<bool(QString&)> next) : nextPiece_(std::move(next)) {}

int GedcomReader::percentDone() const
{
    return text_.isEmpty() ? 100 : static_cast<int>(pos_ * 100 / text_.size());
}

QString GedcomReader::intern(QStringView tag)
{
    // The same few dozen tags make up most lines; one shared string for each saves an
    // allocation per line. Tags of up to four ASCII characters are found by a packed key.
    if (tag.size() > 4)
        return tag.toString();
    quint64 key = 0;
    for (QChar c : tag) {
        if (c.unicode() > 0x7F)
            return tag.toString();
        key = (key << 16) | c.unicode();
    }
    static thread_local QHash<quint64, QString> pool;
    auto it = pool.constFind(key);
    if (it != pool.constEnd())
        return *it;
    const QString t = tag.toString();
    if (pool.size() < 4096)
        pool.insert(key, t);
    return t;
}

bool GedcomReader::nextLine(Line& l)
{
    qsizetype n = text_.size();
    const QChar* s = text_.constData();
    for (;;) {
        if (pos_ >= n) {
            // The line handed out last points into the piece: it is used before the next call.
            if (!nextPiece_ || !nextPiece_(text_))
                return false;
            pos_ = 0;
            n = text_.size();
            s = text_.constData();
            continue;
        }
        qsizetype start = pos_;
        qsizetype end = start;
        while (end < n && s[end] != QLatin1Char('\n') && s[end] != QLatin1Char('\r'))
            ++end;
        if (end - start > MaxGedcomLineLength)
            throw GedcomError(QStringLiteral("Line %1 of the GEDCOM file is longer than %2 characters, more than a GEDCOM line can be.")
                                  .arg(lineNo_ + 1)
                                  .arg(MaxGedcomLineLength));
        // CR, LF, CRLF and even LFCR end one line.
        pos_ = end;
        if (pos_ < n) {
            const QChar first = s[pos_++];
            if (pos_ < n && (s[pos_] == QLatin1Char('\n') || s[pos_] == QLatin1Char('\r')) && s[pos_] != first)
                ++pos_;
        }
        ++lineNo_;
        qsizetype i = start;
        while (i < end && (s[i] == QLatin1Char(' ') || s[i] == QLatin1Char('\t') || s[i] == QChar(0xFEFF)))
            ++i;
        if (i == end)
            continue; // blank line
        l = Line();
        l.number = lineNo_;
        if (!s[i].isDigit() || s[i].unicode() > '9') {
            l.level = -1;
            l.value = QStringView(s + start, end - start);
            return true;
        }
        int level = 0;
        while (i < end && s[i].unicode() >= '0' && s[i].unicode() <= '9') {
            level = level < 1000 ? level * 10 + (s[i].unicode() - '0') : level;
            ++i;
        }
        if (i < end && s[i] != QLatin1Char(' ') && s[i] != QLatin1Char('\t')) {
            l.level = -1;
            l.value = QStringView(s + start, end - start);
            return true;
        }
        while (i < end && (s[i] == QLatin1Char(' ') || s[i] == QLatin1Char('\t')))
            ++i;
        if (i < end && s[i] == QLatin1Char('@')) {
            qsizetype j = i + 1;
            while (j < end && s[j] != QLatin1Char('@'))
                ++j;
            if (j < end) {
                l.xref = QStringView(s + i + 1, j - i - 1);
                i = j + 1;
                while (i < end && (s[i] == QLatin1Char(' ') || s[i] == QLatin1Char('\t')))
                    ++i;
            }
        }
        qsizetype t = i;
        while (t < end && s[t] != QLatin1Char(' ') && s[t] != QLatin1Char('\t'))
            ++t;
        l.tag = QStringView(s + i, t - i);
        if (t < end)
            ++t; // the one delimiter; any further blanks belong to the value
        l.value = QStringView(s + t, end - t);
        l.level = level;
        return true;
    }
}

QString GedcomReader::unescape(QStringView v) const
{
    if (!v.contains(QLatin1Char('@')))
        return v.toString();
    if (v.size() >= 3 && v.front() == QLatin1Char('@') && v.back() == QLatin1Char('@') && v[1] != QLatin1Char('@')
        && v[1] != QLatin1Char('#') && !v.mid(1, v.size() - 2).contains(QLatin1Char('@')))
        return v.toString(); // a pointer
    if (isVersion7()) {
        if (v.startsWith(QLatin1String("@@")))
            return v.mid(1).toString();
        return v.toString();
    }
    QString out = v.toString();
    out.replace(QLatin1String("@@"), QLatin1String("@"));
    return out;
}

bool GedcomReader::readRecord(GedcomNode& record)
{
    record = GedcomNode();
    Line l;
    if (havePending_) {
        l = pending_;
        havePending_ = false;
    } else {
        do {
            if (!nextLine(l))
                return false;
            // Stray text before the first record cannot belong to anything.
            if (l.level != 0)
                ++continuationLines_;
        } while (l.level != 0);
    }
    record.xref = l.xref.toString();
    record.tag = intern(l.tag);
    record.value = unescape(l.value);
    record.line = l.number;

    std::vector<GedcomNode*> stack{&record};
    while (nextLine(l)) {
        if (l.level == 0) {
            pending_ = l;
            havePending_ = true;
            break;
        }
        if (l.level < 0) {
            // A line break inside a value that the writing program did not mark.
            GedcomNode* last = stack.back();
            last->value += QLatin1Char('\n') + unescape(l.value);
            ++continuationLines_;
            continue;
        }
        int level = l.level;
        if (level > static_cast<int>(stack.size())) {
            if (levelJumps_++ == 0)
                firstJumpLine_ = l.number;
            level = static_cast<int>(stack.size());
        }
        stack.resize(static_cast<size_t>(level));
        GedcomNode* parent = stack.back();
        if (l.tag == QLatin1String("CONC")) {
            parent->value += unescape(l.value);
            stack.push_back(parent); // nothing hangs below a CONC; keep the depth consistent
            continue;
        }
        if (l.tag == QLatin1String("CONT")) {
            parent->value += QLatin1Char('\n');
            parent->value += unescape(l.value);
            stack.push_back(parent);
            continue;
        }
        parent->children.emplace_back();
        GedcomNode& c = parent->children.back();
        c.xref = l.xref.toString();
        c.tag = intern(l.tag);
        c.value = unescape(l.value);
        c.line = l.number;
        stack.push_back(&c);
    }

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
