/*
 * Turns NAME values into the plain names that are stored, and stored names back into NAME values.
 * On the way in, a value is picked or pieced together from its parts, then loses its slashes. What
 * that loses goes into labelled remark lines. On the way out, exportedName derives the plain name
 * again from the kept line and uses that line only while it still fits the stored name; otherwise
 * the last word is taken as the surname. Nothing is kept between calls, and the views returned
 * point into the caller's strings.
 */
#include "gedcom/GedcomName.h"

#include "gedcom/GedcomReader.h"
#include "gedcom/RemarkLines.h"

#include <QStringList>
#include <algorithm>
#include <utility>

namespace gedcom {
namespace {

// A no-break space is not among these, so foldBlanks leaves it alone and nameWords keeps it inside
// a word.
bool isBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'); }

} // namespace

QString nameFromValue(QStringView v)
{
    QString out;
    out.reserve(v.size());
    for (qsizetype i = 0; i < v.size(); ++i) {
        const QChar c = v[i];
        if (c == QLatin1Char('/')) {
            // Only a slash with text directly on both sides leaves a blank: "/Smith/Jr." becomes
            // "Smith Jr.", while in "John /Smith/" the blank is already there. Of two slashes in a
            // row the first adds nothing and leaves the choice to the second.
            if (!out.isEmpty() && !out.back().isSpace() && i + 1 < v.size() && !v[i + 1].isSpace() && v[i + 1] != QLatin1Char('/'))
                out += QLatin1Char(' ');
            continue;
        }
        if (isBlank(c)) {
            // Blanks before the first word are dropped here; one blank may remain after the last,
            // which the final trim takes off.
            if (!out.isEmpty() && out.back() != QLatin1Char(' '))
                out += QLatin1Char(' ');
        } else {
            out += c;
        }
    }
    return out.trimmed();
}

QString personName(const GedcomNode& nameNode) { return nameFromValue(nameValueOf(nameNode)); }

QString nameValueOf(const GedcomNode& nameNode)
{
    if (!nameNode.value.trimmed().isEmpty())
        return nameNode.value;
    // childValue finds the first child with a tag, so a second GIVN or SURN does not get into the
    // value.
    auto part = [&](const char* tag) { return nameNode.childValue(QLatin1StringView(tag)).trimmed(); };
    QStringList parts;
    for (const char* t : {"NPFX", "GIVN"})
        if (const QString p = part(t); !p.isEmpty())
            parts << p;
    // The surname parts between slashes, as a NAME value would have them.
    QStringList surname;
    for (const char* t : {"SPFX", "SURN"})
        if (const QString p = part(t); !p.isEmpty())
            surname << p;
    // GIVN "Ludwig", SPFX "van" and SURN "Beethoven" give "Ludwig /van Beethoven/". Without
    // surname parts no slashes are written, and without any parts the result is empty.
    if (!surname.isEmpty())
        parts << QLatin1Char('/') + surname.join(QLatin1Char(' ')) + QLatin1Char('/');
    if (const QString p = part("NSFX"); !p.isEmpty())
        parts << p;
    return parts.join(QLatin1Char(' '));
}

QString foldBlanks(const QString& value)
{
    // Nearly every value has nothing to fold: it is kept as it is, without a copy.
    bool clean = !value.isEmpty() && !isBlank(value.front()) && !isBlank(value.back());
    // The last character is known not to be blank here, so value[i + 1] exists whenever value[i]
    // is a blank. A lone tab or line end also needs folding, as it has to become a space.
    for (qsizetype i = 0; clean && i < value.size(); ++i)
        if (isBlank(value[i]) && (value[i] != QLatin1Char(' ') || isBlank(value[i + 1])))
            clean = false;
    if (clean || value.isEmpty())
        return value;
    QString out;
    out.reserve(value.size());
    for (QChar c : value) {
        if (!isBlank(c))
            out += c;
        else if (!out.isEmpty() && out.back() != QLatin1Char(' '))
            out += QLatin1Char(' ');
    }
    if (!out.isEmpty() && out.back() == QLatin1Char(' '))
        out.chop(1);
    return out;
}

void typedNameValue(const QString& name, QString& out)
{
    // Emptied first, so `out` must not be the same string as `name`.
    out.resize(0);
    if (name.isEmpty())
        return;
    // SurnameOf's rule without its temporary strings: the shortest tail that starts with
    // a blank, or the tail as long as the trimmed name.
    const qsizetype size = name.size();
    const qsizetype n = QStringView(name).trimmed().size();
    qsizetype k = 1;
    while (name[size - k] != QLatin1Char(' ') && k < n)
        ++k;
    // For "John Smith" the loop stops at k = 6, on the blank: 4 characters go before the slashes
    // and the 5 after the blank between them, giving "John /Smith/". A single word such as "Smith"
    // gets here with k = 5, its full size, and is all surname.
    if (k == size) {
        out += QLatin1Char('/');
        out += name;
        out += QLatin1Char('/');
        return;
    }
    out += QStringView(name).left(size - k);
    out += QLatin1String(" /");
    out += QStringView(name).mid(size - k + 1);
    out += QLatin1Char('/');
}

QString insertBeforeSurname(const QString& name, const QString& tag)
{
    // A name of one word counts as a surname, so the tag goes in front of it: "(1850) Smith".
    const qsizetype blank = name.lastIndexOf(QLatin1Char(' '));
    if (blank < 0)
        return tag + QLatin1Char(' ') + name;
    return name.left(blank) + QLatin1Char(' ') + tag + name.mid(blank);
}

QStringView nameMark(QStringView stored, const QString& base)
{
    if (base.isEmpty())
        return {};
    // insertBeforeSurname's "(k)" undone: what stands before and after it must be the base.
    const qsizetype blank = base.lastIndexOf(QLatin1Char(' '));
    // The blank stays with the given names, so that what is left in the middle is the mark and its
    // own blank.
    const QStringView given = blank < 0 ? QStringView() : QStringView(base).left(blank + 1);
    const QStringView surname = QStringView(base).mid(blank + 1);
    // The 4 is the shortest mark, "(1)", and a blank. The length test also keeps given names and
    // surname from matching the same characters of `stored`. With base "John Smith", "John (1850)
    // Smith" has 17 characters, 5 before and 5 after, which leaves "(1850) ".
    if (stored.size() < given.size() + surname.size() + 4 || !stored.startsWith(given) || !stored.endsWith(surname))
        return {};
    const QStringView tag = stored.mid(given.size(), stored.size() - given.size() - surname.size());
    if (!tag.endsWith(QLatin1Char(' ')) || !isNameMark(tag.chopped(1)))
        return {};
    return tag.chopped(1);
}

bool isNameMark(QStringView text)
{
    // Three characters at least, so "()" without a digit is no mark.
    if (text.size() < 3 || !text.startsWith(QLatin1Char('(')) || !text.endsWith(QLatin1Char(')')))
        return false;
    for (QChar c : text.mid(1, text.size() - 2))
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// An empty base fits nothing, not even an empty stored name.
bool isNameOrMarked(QStringView stored, const QString& base) { return !base.isEmpty() && (stored == base || !nameMark(stored, base).isEmpty()); }

QString furtherNameLine(const QString& value, const QString& type)
{
    // furtherNamesIn takes the line apart at these same brackets, colon and blanks, so the two
    // must change together.
    return FurtherNameLabel + (type.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(type)) + QStringLiteral(": ") + value;
}

QStringView nameTypeIn(const QString& remark)
{
    QStringView type;
    forEachLabelledLine(remark, NameTypeLabel, [&](qsizetype at, qsizetype end) {
        const QStringView t = QStringView(remark).mid(at + NameTypeLabel.size(), end - at - NameTypeLabel.size());
        // Only the form the import writes is taken: "Name type: Married" or a type with blanks
        // around it is passed over.
        if (t.isEmpty() || t.trimmed() != t || t.toString().toLower() != t)
            return false;
        type = t;
        return true;
    });
    return type;
}

std::vector<FurtherName> furtherNamesIn(const QString& remark)
{
    std::vector<FurtherName> out;
    forEachLabelledLine(remark, FurtherNameLabel, [&](qsizetype at, qsizetype end) {
        QStringView rest = QStringView(remark).mid(at + FurtherNameLabel.size(), end - at - FurtherNameLabel.size());
        QStringView type;
        if (rest.startsWith(QLatin1String(" ("))) {
            const qsizetype close = rest.indexOf(QLatin1String("): "));
            if (close < 0)
                return false;
            // For " (aka): Jack /Kennedy/" the bracket closes at 5: the type is the 3 characters
            // from 2, and the rest starts at the colon, just as in a line without a type.
            type = rest.mid(2, close - 2);
            rest = rest.mid(close + 1);
        }
        if (!rest.startsWith(QLatin1String(": ")))
            return false;
        const QStringView value = rest.mid(2);
        // A surname between two slashes, written as the import writes it: a name as
        // nameFromValue made it has no slash, and a line typed otherwise stays remark text.
        if (value.count(QLatin1Char('/')) == 2 && !nameFromValue(value).isEmpty() && foldBlanks(value.toString()) == value
            && type.toString().toLower() == type)
            out.push_back(FurtherName{value, type});
        return false;
    });
    return out;
}

namespace {

// The words of a name or of a part, letter case aside; a comma counts as a blank.
QStringList nameWords(QStringView text)
{
    QStringList words;
    QString word;
    for (QChar c : text) {
        if (isBlank(c) || c == QLatin1Char(',')) {
            // Separators in a row make no empty word: "Smith, Jones" gives "smith" and "jones".
            if (!word.isEmpty())
                words << std::exchange(word, QString()).toCaseFolded();
        } else {
            word += c;
        }
    }
    if (!word.isEmpty())
        words << word.toCaseFolded();
    return words;
}

bool standsIn(const QStringList& part, const QStringList& words)
{
    if (part.isEmpty())
        return true;
    // The words must follow each other directly: "marie victoire" does not stand in "marie anne
    // victoire". A part with more words than the value never enters the loop and is not found.
    for (qsizetype at = 0; at + part.size() <= words.size(); ++at)
        if (std::equal(part.begin(), part.end(), words.begin() + at))
            return true;
    return false;
}

} // namespace

QString partsBeyondValue(const GedcomNode& nameNode)
{
    const QString& value = nameNode.value;
    if (value.trimmed().isEmpty())
        return {}; // the value is made of the parts
    // Most names have no parts: no words to find for them.
    auto isPart = [](const GedcomNode& n) {
        return n.tag == QLatin1String("NPFX") || n.tag == QLatin1String("GIVN") || n.tag == QLatin1String("SPFX")
               || n.tag == QLatin1String("SURN") || n.tag == QLatin1String("NSFX");
    };
    if (std::none_of(nameNode.children.begin(), nameNode.children.end(), isPart))
        return {};
    const qsizetype open = value.indexOf(QLatin1Char('/'));
    const qsizetype close = open < 0 ? -1 : value.indexOf(QLatin1Char('/'), open + 1);
    const QStringView v(value);
    const QStringList given = nameWords(open < 0 ? v : v.left(open));
    // "John /Smith/ Jr." has its slashes at 5 and 11, giving "john", "smith" and "jr.". Without
    // slashes every word counts as given, so a SURN with words in it is always reported; with one
    // slash alone the surname runs to the end.
    const QStringList surname = nameWords(open < 0 ? QStringView() : close < 0 ? v.mid(open + 1)
                                                                               : v.mid(open + 1, close - open - 1));
    const QStringList suffix = nameWords(close < 0 ? QStringView() : v.mid(close + 1));
    QStringList beyond;
    // Every child is checked here, so a repeated GIVN that nameValueOf would pass over is compared
    // too.
    for (const GedcomNode& part : nameNode.children) {
        const QStringList* in = nullptr;
        if (part.tag == QLatin1String("NPFX") || part.tag == QLatin1String("GIVN"))
            in = &given;
        else if (part.tag == QLatin1String("SPFX") || part.tag == QLatin1String("SURN"))
            in = &surname;
        else if (part.tag == QLatin1String("NSFX"))
            in = &suffix;
        // Children with other tags leave `in` null and are skipped. Folding turns line breaks
        // within the part into blanks, so they do not split the result.
        if (in && !standsIn(nameWords(part.value), *in))
            beyond << part.tag + QLatin1Char(' ') + foldBlanks(part.value);
    }
    return beyond.join(QStringLiteral("; "));
}

bool exportedName(const QString& name, const QString& remarkIn, QString& value, QString& remark)
{
    bool withKey = false;
    const bool fits = forEachLabelledLine(remarkIn, FileNameLabel, [&](qsizetype at, qsizetype end) {
        const qsizetype from = at + FileNameLabel.size();
        const QStringView kept = QStringView(remarkIn).mid(from, end - from);
        // Made anew from the kept value each time: once the stored name has been changed to
        // something else, the line no longer fits and stays in the remark.
        const QString base = nameFromValue(kept);
        if (!isNameOrMarked(name, base))
            return false;
        value.resize(0);
        value += kept;
        // The line goes with one of its line ends, so that the remark reads as it did
        // before the import added the line.
        if (end < remarkIn.size())
            remark = remarkIn.left(at).append(QStringView(remarkIn).mid(end + 1));
        else
            remark = remarkIn.left(at > 0 ? at - 1 : 0);
        // True for "John (1850) Smith" kept as "John /Smith/", as that value does not say the
        // number.
        withKey = name != base;
        return true;
    });
    if (fits)
        return withKey;
    // No key is needed here, since the value is made from the whole stored name: "John (1850)
    // Smith" goes out as "John (1850) /Smith/", number included.
    typedNameValue(name, value);
    remark = remarkIn;
    return false;
}

} // namespace gedcom
